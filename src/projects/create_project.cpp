/*
 * Shows a form for a project's details and either creates a project from it or saves changes to an
 * existing one, as the mode says. The button runs the field checks first and ends at the first
 * failure with a warning, leaving the dialog open. Creation then hands over to the project store
 * and keeps the resulting folder in project_directory; saving reads that member, so it must be set
 * before an edit is saved. What the form displayed after loading is remembered, so that text it
 * could not display exactly survives a save.
 */
#include "projects/create_project.h"

#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/prompts.h"
#include "projects/core/project_database.h"
#include "projects/core/project_store.h"

#include <QDateEdit>
#include <QDir>
#include <QFormLayout>
#include <QIcon>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

namespace tess {

namespace {

const char* const kLightSheet = R"(
QDialog, QWidget { background-color: #F5F5F5; color: #202229; font: 13px "Segoe UI"; }
QLineEdit, QDateEdit { background-color: #F5F5F5; color: #202229; border: 1px solid #202229;
                       border-radius: 5px; padding: 5px; }
QPushButton { background-color: #202229; color: #F5F5F5; font: 13px "Segoe UI"; border-radius: 5px;
              padding: 7px 15px; }
QPushButton:hover { background-color: #F5F5F5; color: #202229; border: 1px solid #202229; border-radius: 5px; }
)";

// Counts a character outside the 16-bit range once, where size() would count two: an emoji of one
// code point uses one of the ten places.
qsizetype codePoints(const QString& text) { return text.toUcs4().size(); }

// Both fill-in checks count white space the way the name rule does: trimmed() is Qt's set, and
// the Parts leave "blank" to the usual meaning of leading and trailing white space.
bool blank(const QString& text) { return text.trimmed().isEmpty(); }

}  // namespace

CreateProject::CreateProject(QWidget* parent, const QString& mode_, const std::optional<projects::ProjectDetails>& info,
                             bool disable)
    : QDialog(parent), mode(mode_), project_info(info), disable_name_edit(disable) {
    // Any other mode text means editing. The button's handler captures this result, so a later
    // change of `mode` does not change what the button does.
    const bool create = mode == u"create";
    setWindowTitle(create ? QStringLiteral("Create Project") : QStringLiteral("Edit Project"));
    setWindowIcon(prompts::windowIcon());
    setMinimumSize(450, 250);
    setStyleSheet(QString::fromLatin1(kLightSheet));

    auto* outer = new QVBoxLayout(this);
    auto* form = new QFormLayout;
    project_name = new QLineEdit;
    project_name->setReadOnly(disable_name_edit);
    client_name = new QLineEdit;
    date = new QDateEdit(QDate::currentDate());
    date->setCalendarPopup(true);
    deadline = new QDateEdit(QDate::currentDate());
    deadline->setCalendarPopup(true);
    // A stored deadline before today is raised to today by this limit when it is loaded;
    // detailsFromForm() makes up for that.
    deadline->setMinimumDate(QDate::currentDate());
    source_lang = new QLineEdit;
    // The limit also cuts text set by code: "zh-Hant" has seven characters and appears as
    // "zh-Han".
    source_lang->setMaxLength(6);
    target_lang = new QLineEdit;
    target_lang->setMaxLength(6);
    form->addRow(QStringLiteral("Project Name:"), project_name);
    form->addRow(QStringLiteral("Client Name:"), client_name);
    form->addRow(QStringLiteral("Date:"), date);
    form->addRow(QStringLiteral("Deadline:"), deadline);
    form->addRow(QStringLiteral("Source Language Code:"), source_lang);
    form->addRow(QStringLiteral("Target Language Code:"), target_lang);
    outer->addLayout(form);
    button = new QPushButton(create ? QStringLiteral("Create Project") : QStringLiteral("Save Changes"));
    outer->addWidget(button);
    connect(button, &QPushButton::clicked, this, guard([this, create] { create ? create_project() : save_changes(); }));

    // In create mode the name is the one value taken over from the given details; editing fills
    // the whole form.
    if (project_info) project_name->setText(project_info->project_name);
    if (!create && project_info) load_project_info(*project_info);
}

void CreateProject::warn(const QString& text) { prompts::warning(this, text); }

bool CreateProject::show_warning(const QString& field_name) {
    warn(QStringLiteral("The ") + field_name + QStringLiteral(" field must be filled."));
    return false;
}

bool CreateProject::validate_fields() {
    const std::pair<QLineEdit*, QString> fields[] = {{project_name, QStringLiteral("Project Name")},
                                                     {client_name, QStringLiteral("Client Name")},
                                                     {source_lang, QStringLiteral("Source Language Code")},
                                                     {target_lang, QStringLiteral("Target Language Code")}};
    // Ends at the first blank field in the order of the form, so one warning appears at a time.
    // The dates need no test, because a date edit holds a valid date.
    for (const auto& [field, label] : fields)
        if (blank(field->text())) return show_warning(label);
    return true;
}

bool CreateProject::validate_project_name() {
    const QString name = project_name->text();
    // Looks for the plain blank alone; create_project() leaves tabs and other characters to
    // unsafeNameProblem().
    if (name.contains(u' ')) {
        warn(QStringLiteral("The project name should not contain spaces."));
        return false;
    }
    if (codePoints(name) > 10) {
        warn(QStringLiteral("The project name should not exceed 10 characters."));
        return false;
    }
    return true;
}

bool CreateProject::validate_client_name() {
    if (codePoints(client_name->text()) > 10) {
        warn(QStringLiteral("The client name should not exceed 10 characters."));
        return false;
    }
    return true;
}

projects::ProjectDetails CreateProject::detailsFromForm() const {
    projects::ProjectDetails d{project_name->text(),
                               client_name->text(),
                               date->date().toString(projects::DATE_FORMAT),
                               deadline->date().toString(projects::DATE_FORMAT),
                               source_lang->text(),
                               target_lang->text()};
    // With a stored "zh-Hant" shown as "zh-Han", an untouched field still equals the shown text
    // and yields "zh-Hant"; a typed "en" differs and is kept. Creating a project loads nothing
    // into m_shown, so the form's texts go out as they are.
    if (m_shown && project_info) {
        // A field left as it was shown keeps the stored text the form could not show as it is.
        const projects::ProjectDetails& shown = *m_shown;
        const projects::ProjectDetails& stored = *project_info;
        if (d.date == shown.date) d.date = stored.date;
        if (d.deadline == shown.deadline) d.deadline = stored.deadline;
        if (d.source_language == shown.source_language) d.source_language = stored.source_language;
        if (d.target_language == shown.target_language) d.target_language = stored.target_language;
        if (d.client_name == shown.client_name) d.client_name = stored.client_name;
        if (disable_name_edit) d.project_name = stored.project_name;
    }
    return d;
}

void CreateProject::create_project() {
    if (!validate_fields() || !validate_project_name() || !validate_client_name()) return;
    const QString name = project_name->text();
    const QString store = projects::storeFolder();
    // createProject() repeats both checks, but here a refusal is a warning about the name and is
    // not logged as a failed creation.
    if (auto problem = projects::unsafeNameProblem(name)) return warn(*problem);
    if (auto problem = projects::duplicateNameProblem(name, store)) return warn(*problem);
    const projects::ProjectDetails details = detailsFromForm();
    auto folder = projects::createProject(store, details);
    if (!folder) {
        logger().error(QStringLiteral("Failed to create project: ") + folder.errorMessage());
        prompts::critical(this, QStringLiteral("Failed to create project: ") + folder.errorMessage());
        return;
    }
    // Set before accept() closes the dialog, so that the folder is there for whoever opened it.
    project_directory = *folder;
    prompts::info(this, QStringLiteral("Database created at ") + projects::databasePathOf(*folder));
    logger().info(QStringLiteral("Project created with info: ") + QString::fromUtf8(projects::detailsBytes(details)));
    prompts::info(this, QStringLiteral("Project created: ") + name + QStringLiteral(" in ") + *folder);
    prompts::info(this, QStringLiteral("In the project list, click on the Load button to load the Project."),
                  QStringLiteral("Load Project"));
    accept();
}

void CreateProject::save_changes() {
    if (!validate_fields() || !validate_project_name() || !validate_client_name()) return;
    const projects::ProjectDetails details = detailsFromForm();
    // Replaces the details file and nothing else: after a change of name, the folder and the
    // database keep their old one.
    if (auto s = projects::writeDetailsFile(projects::detailsPathOf(project_directory), details); !s) {
        logger().error(QStringLiteral("Failed to save project details: ") + s.errorMessage());
        prompts::critical(this, QStringLiteral("Failed to save project details: ") + s.errorMessage());
        return;
    }
    logger().info(QStringLiteral("Project updated with info: ") + QString::fromUtf8(projects::detailsBytes(details)));
    prompts::info(this, QStringLiteral("Project updated: ") + details.project_name);
    accept();
}

void CreateProject::load_project_info(const projects::ProjectDetails& info) {
    project_name->setText(info.project_name);
    client_name->setText(info.client_name);
    const QDate start = QDate::fromString(info.date, projects::DATE_FORMAT);
    // A date that does not parse leaves the field at what it held, the current day when called
    // from the constructor. The stored text is still kept on saving as long as the field is not
    // changed.
    if (start.isValid()) date->setDate(start);
    const QDate end = QDate::fromString(info.deadline, projects::DATE_FORMAT);
    if (end.isValid()) deadline->setDate(end);
    source_lang->setText(info.source_language);
    target_lang->setText(info.target_language);
    project_info = info;
    // Emptied first, because detailsFromForm() would otherwise compare the new form with the texts
    // of an earlier load and mix in stored values. What it returns now is the plain content of the
    // form.
    m_shown.reset();
    m_shown = detailsFromForm();
}

}  // namespace tess
