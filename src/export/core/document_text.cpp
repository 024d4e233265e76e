/*
 * Turns the digits of a formatting tag into an int, joining surrogate halves so that digits
 * outside the BMP count too.
 */
#include "export/core/document_text.h"

#include <QRegularExpression>
#include <limits>

namespace tess::exporter {

std::optional<int> tagNumber(QStringView digits) {
    if (digits.isEmpty()) return std::nullopt;
    qint64 value = 0;
    for (qsizetype i = 0; i < digits.size(); ++i) {
        char32_t c = digits[i].unicode();
        if (digits[i].isHighSurrogate() && i + 1 < digits.size()) {
            c = QChar::surrogateToUcs4(digits[i], digits[i + 1]);
            ++i;
        }
        const int d = QChar::digitValue(c);
        if (d < 0) return std::nullopt;
        value = value * 10 + d;
        // Tested after each digit, so the qint64 cannot overflow: 2147483647 passes, 2147483648
        // ends here.
        if (value > std::numeric_limits<int>::max()) return std::nullopt;
    }
    return int(value);
}

}  // namespace tess::exporter
