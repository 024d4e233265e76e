#pragma once
// Runs LibreOffice headless as a real consumer of written documents.

#include "platform/result.h"

#include <QString>

namespace tess::test {

// The soffice program, or the empty text when LibreOffice is not installed.
QString officeProgram();

// Converts `input` into `outDir` ("txt:Text", "docx:MS Word 2007 XML", "pdf", ...) with a
// private profile, and returns the path of the converted file.
Result<QString> convertWithOffice(const QString& input, const QString& targetFormat, const QString& outDir);

}  // namespace tess::test
