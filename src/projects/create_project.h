#pragma once
// The project dialog: creates a project in the store, or saves an existing project's details.
// In edit mode a field the user did not change keeps its stored text, even where the field could
// not show it (a past deadline, a date in another format, a code longer than six characters).

#include "projects/core/project_details.h"

#include <QDate>
#include <QDialog>
#include <optional>

class QDateEdit;
class QLineEdit;
class QPushButton;

namespace tess {

class CreateProject : public QDialog {
    Q_OBJECT
public:
    explicit CreateProject(QWidget* parent = nullptr, const QString& mode = QStringLiteral("create"),
                           const std::optional<projects::ProjectDetails>& project_info = std::nullopt,
                           bool disable_name_edit = false);

    bool validate_fields();
    bool validate_project_name();
    bool validate_client_name();
    bool show_warning(const QString& field_name);
    void create_project();
    void save_changes();
    void load_project_info(const projects::ProjectDetails& project_info);

    QString mode;
    std::optional<projects::ProjectDetails> project_info;
    bool disable_name_edit = false;
    QString project_directory;  // empty: none

    QLineEdit* project_name = nullptr;
    QLineEdit* client_name = nullptr;
    QDateEdit* date = nullptr;
    QDateEdit* deadline = nullptr;
    QLineEdit* source_lang = nullptr;
    QLineEdit* target_lang = nullptr;
    QPushButton* button = nullptr;

private:
    projects::ProjectDetails detailsFromForm() const;
    void warn(const QString& text);

    // What the form showed right after load_project_info: unchanged fields keep the stored text.
    std::optional<projects::ProjectDetails> m_shown;
};

}  // namespace tess
