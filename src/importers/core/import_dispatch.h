#pragma once
// Which reader serves which file: by the extension of the file name, compared without regard to
// letter case (NOTES.TXT is a text file like notes.txt).

#include <QString>
#include <optional>

namespace tess::importers {

enum class SourceFormat { Txt, Docx, Pdf };
enum class BilingualFormat { TabDelimited, Csv, Tbx, Tmx, Xliff };

// The extension as it stands in the file name (the last component of the path): its last dot
// and everything after it. Dots that open the name do not begin an extension, so ".txt" and
// "..txt" have none; "a." has ".".
QString fileExtension(const QString& path);

std::optional<SourceFormat> sourceFormatFor(const QString& path);        // .txt .docx .pdf
std::optional<BilingualFormat> bilingualFormatFor(const QString& path);  // .txt .csv .tbx .tmx .xlf .xliff

// The file-dialog filters of the two openers.
inline const QString kSourceFileFilter = QStringLiteral(
    "Supported files (*.txt *.docx *.pdf);;Text files (*.txt);;Microsoft Word documents (*.docx);;PDF files (*.pdf)");
inline const QString kBilingualFileFilter = QStringLiteral(
    "Supported files (*.txt *.csv *.tbx *.tmx *.xlf *.xliff);;Text files (*.txt);;Comma-separated values (*.csv);;"
    "TermBase eXchange files (*.tbx);;Translation Memory eXchange (*.tmx);;XLIFF2 file (*.xlf *.xliff)");

}  // namespace tess::importers
