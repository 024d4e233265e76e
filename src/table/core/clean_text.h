#pragma once
// The cleaning that compares or translates segments without their inline markup: every
// formatting tag removed, every term-mark pair unwrapped (table_text.h gives both rules), then
// white space stripped from both ends (Python's set).

#include <QString>

namespace tess {

QString clean_text(const QString& text);

}  // namespace tess
