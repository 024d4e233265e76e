// The pages of the window's page stack, built in page order: home, the translation page with
// the tools of the other subsystems wired into its tool strip, statistics and the others.
#include "mainwindow/main_window.h"

#include "aligner/aligner.h"
#include "app/core/guard.h"
#include "app/core/logger.h"
#include "app/core/metadata.h"
#include "export/export.h"
#include "grammar/grammar_checker.h"
#include "importers/open_source_file.h"
#include "importers/open_source_target_file.h"
#include "lookup/import_termbase.h"
#include "lookup/import_tm.h"
#include "mt/auto_translation.h"
#include "mt/nmt.h"
#include "settings_page/settings.h"
#include "stats/stats_page.h"
#include "table/translation_page.h"
#include "table/translation_table.h"
#include "termbase/termbase.h"
#include "viewers/info_dialogs.h"
#include "viewers/pdf_reader.h"
#include "viewers/preview_pane.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QIcon>
#include <QLabel>
#include <QPushButton>
#include <QSpacerItem>
#include <QStackedWidget>
#include <QTimer>
#include <QTableWidget>
#include <QUrl>
#include <QVBoxLayout>
#include <utility>

namespace tess {

namespace {

void openLink(const QString& address) {
    // The result is ignored on purpose: a missing browser or mail client is not an error here.
    QDesktopServices::openUrl(QUrl(address));
}

}  // namespace

void MainWindow::buildHomePage() {
    auto* home_page = new QWidget;
    auto* home_layout = new QVBoxLayout;
    stacked_widget->addWidget(home_page);

    auto* home_logo = new QLabel;
    home_logo->setPixmap(QIcon(QStringLiteral(":assets/logos/logo.png")).pixmap(384, 384));
    home_layout->addWidget(home_logo, 0, Qt::AlignHCenter);
    home_layout->addItem(new QSpacerItem(0, 50, QSizePolicy::Minimum, QSizePolicy::Fixed));

    auto* links_layout = new QHBoxLayout;
    links_layout->setContentsMargins(0, 0, 0, 40);
    const QString style = QStringLiteral(
        "QPushButton {\n    background-color: #202229;\n    border: none;\n    color: #F5F5F5;\n"
        "    padding: 5px 10px;\n    text-align: center;\n    font-size: 18px;\n    font-family: \"Segoe UI\";\n}\n"
        "QPushButton:hover {\n    border: 1px solid #F5F5F5;\n}");
    struct Link {
        QPushButton** member;
        const char* tip;
        const char* icon;
        const QString* url;
    };
    const Link links[] = {
        {&website_button, "Website", ":assets/images/website.png", &WEBSITE_URL},
        {&email_button, "Send Email", ":assets/images/email.png", &SUPPORT_MAIL_URL},
        {&donate_button, "Donate with PayPal", ":assets/images/donate.png", &DONATION_URL},
        {&linkedin_button, "LinkedIn", ":assets/images/linkedin.png", &LINKEDIN_URL},
        {&instagram_button, "Instagram", ":assets/images/instagram.png", &INSTAGRAM_URL},
        {&youtube_button, "YouTube", ":assets/images/youtube.png", &YOUTUBE_URL},
    };
    for (const Link& link : links) {
        auto* button = new QPushButton;
        button->setStatusTip(QString::fromLatin1(link.tip));
        button->setToolTip(QString::fromLatin1(link.tip));
        button->setStyleSheet(style);
        button->setIcon(QIcon(QString::fromLatin1(link.icon)));
        button->setIconSize(QSize(32, 32));
        button->setFixedSize(50, 50);
        const QString url = *link.url;
        connect(button, &QPushButton::clicked, this, guard([url] { openLink(url); }));
        *link.member = button;
        links_layout->addWidget(button);
    }
    home_layout->addLayout(links_layout);
    home_page->setLayout(home_layout);
}

void MainWindow::buildTranslationPage() {
    open_source_file = std::make_unique<OpenSourceFile>(*workspace);
    open_source_target_file = std::make_unique<OpenSourceTargetFile>(*workspace);
    export_ = std::make_unique<Export>(*workspace, table);
    import_termbase = new ImportTermbase(*workspace);  // a child of the workspace
    import_translation_memory = std::make_unique<ImportTM>(*workspace);
    auto_translate = std::make_unique<AutoTranslation>(*workspace);

    TranslationPage::Tools tools;
    tools.open_source_file = [this] { open_source_file->open_source_file(); };
    tools.open_source_target_file = [this] { open_source_target_file->open_source_target_file(); };
    tools.export_ = [this] { export_->save_as(); };
    tools.import_termbase = [this] { import_termbase->import_termbase(); };
    tools.import_translation_memory = [this] { import_translation_memory->import_translation_memory(); };
    tools.auto_translate = [this] { auto_translate->auto_translate(); };
    translation_page = new TranslationPage(*workspace, *translation_table, tools);
    stacked_widget->addWidget(translation_page);
    status_label = translation_page->status_label;
}

void MainWindow::buildStatsPage() {
    stats_page = new StatsPage(*workspace);
    stacked_widget->addWidget(stats_page);
    stats = stats_page->stats;
    status_label = stats_page->status_label;
}

void MainWindow::buildOtherPages() {
    // 10: termbase (filled in later: termbasePage)
    termbase_page = new QWidget;
    termbase_page_layout = new QGridLayout(termbase_page);
    stacked_widget->addWidget(termbase_page);
    termbase_page_layout->addWidget(new QWidget);  // the stand-in page's empty container
    connect(workspace, &Workspace::termbase_loaded, this,
            guard([this](const QList<QPair<QString, QString>>& terms) {
                termbasePage()->load_terms(terms);
                termbase->apply_table_sizes();
            }));

    // 11: preview
    preview_page = new QWidget;
    preview_page_layout = new QGridLayout(preview_page);
    stacked_widget->addWidget(preview_page);
    preview_pane = new PreviewPane(*workspace, this);
    preview_page_layout->addWidget(preview_pane->preview_widget, 0, 0, 1, 1);
    connect(table, &QTableWidget::itemSelectionChanged, this, guard([this] { preview_pane->update_preview(); }));
    logger().info(QStringLiteral("Connected itemChanged signal to update_preview"));

    // 12: aligner (filled in later: alignerPage)
    aligner_page = new QWidget;
    aligner_page_layout = new QGridLayout(aligner_page);
    stacked_widget->addWidget(aligner_page);
    aligner_page_layout->addWidget(new QWidget);  // the stand-in page's empty container

    // 13: machine translation
    nmt_page = new QWidget;
    nmt_page_layout = new QVBoxLayout(nmt_page);
    stacked_widget->addWidget(nmt_page);
    nmt_pane = new NMT(*workspace);
    nmt_page_layout->addWidget(nmt_pane);

    // 14: grammar checker
    grammar_checker_page = new QWidget;
    grammar_checker_page_layout = new QVBoxLayout(grammar_checker_page);
    stacked_widget->addWidget(grammar_checker_page);
    grammar_checker = new GrammarChecker(this);
    grammar_checker_page_layout->addWidget(grammar_checker->grammar_checker_widget);

    // 15: PDF reader (filled in later: pdfReaderPage)
    pdf_reader_page = new QWidget;
    pdf_reader_page_layout = new QVBoxLayout(pdf_reader_page);
    stacked_widget->addWidget(pdf_reader_page);

    // 16: settings
    settings_page = new QWidget;
    settings_page_layout = new QVBoxLayout(settings_page);
    stacked_widget->addWidget(settings_page);
    settings = new Settings(this);
    settings_page_layout->addWidget(settings);

    // A page filled in later is complete before it shows.
    connect(stacked_widget, &QStackedWidget::currentChanged, this, guard([this](int index) { buildLaterPage(index); }));
}

// ---------------------------------------------------------------------------------------------
// Pages filled in after the first frame: nothing of them shows at start-up, and building them
// there cost about a seventh of the time to the first frame.

namespace {

// A layout shows a widget added to a page on screen only one event-loop pass later.
void showOnShownPage(QWidget* content) {
    if (content->parentWidget() && content->parentWidget()->isVisible()) content->show();
}

}  // namespace

Termbase* MainWindow::termbasePage() {
    if (!termbase) {
        termbase = new Termbase(*workspace);
        termbase_page_layout->addWidget(termbase, 0, 0, 1, 3);
        showOnShownPage(termbase);
    }
    return termbase;
}

Aligner* MainWindow::alignerPage() {
    if (!aligner) {
        aligner = new Aligner(this);
        aligner->setStyleSheet(QStringLiteral(
            "QTableWidget {\n    background-color: #F5F5F5;\n    color: #0C090A;\n    font-size: 13px;\n"
            "    font-family: \"Segoe UI\";\n    border: 2px solid #00947B;\n    gridline-color: #F5F5F5;\n"
            "    selection-background-color: #313440;\n}\n"
            "QTableWidget::item {\n    border: 1px solid #00947B;\n}"));
        aligner_page_layout->addWidget(aligner, 0, 0, 1, 3);
        showOnShownPage(aligner);
    }
    return aligner;
}

PDFReader* MainWindow::pdfReaderPage() {
    if (!pdf_reader) {
        pdf_reader = new PDFReader(*workspace);
        pdf_reader_page_layout->addWidget(pdf_reader);
        showOnShownPage(pdf_reader);
    }
    return pdf_reader;
}

// By the page itself, not its number: the stack's order is set where the pages are added.
void MainWindow::buildLaterPage(int index) {
    const QWidget* page = stacked_widget->widget(index);
    if (page == termbase_page) termbasePage();
    if (page == aligner_page) alignerPage();
    if (page == pdf_reader_page) pdfReaderPage();
}

// The title bar's information windows, hidden until asked for, are made after the first frame
// too; an action that comes first makes its own.
About* MainWindow::aboutDialog() {
    if (!about) about = new About(AboutTexts::application());
    return about;
}

SystemInfo* MainWindow::systemInfoDialog() {
    if (!system_info) system_info = new SystemInfo;
    return system_info;
}

LicenseAgreement* MainWindow::licenseAgreementDialog() {
    if (!license_agreement) license_agreement = new LicenseAgreement;
    return license_agreement;
}

Shortcuts* MainWindow::shortcutsDialog() {
    if (!shortcuts) shortcuts = new Shortcuts;
    return shortcuts;
}

// One page or window an event-loop pass, so that the window answers in between.
void MainWindow::buildNextLaterPage() {
    if (!termbase) termbasePage();
    else if (!aligner) alignerPage();
    else if (!pdf_reader) pdfReaderPage();
    else if (!about) aboutDialog();
    else if (!system_info) systemInfoDialog();
    else if (!license_agreement) licenseAgreementDialog();
    else if (!shortcuts) shortcutsDialog();
    else return;
    QTimer::singleShot(0, this, guard([this] { buildNextLaterPage(); }));
}

void MainWindow::paintEvent(QPaintEvent* event) {
    QMainWindow::paintEvent(event);
    if (std::exchange(m_laterPagesQueued, true)) return;
    QTimer::singleShot(0, this, guard([this] { buildNextLaterPage(); }));
}

}  // namespace tess
