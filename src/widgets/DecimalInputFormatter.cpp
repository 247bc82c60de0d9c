/*
 * A single scan decides, and validate answers Acceptable or Invalid without an intermediate state:
 * "12,5" passes, "1.2.3" fails at its second separator, and a lone "," passes.
 */
#include "widgets/DecimalInputFormatter.h"

bool DecimalInputFormatter::accepts(const QString& text)
{
    bool separatorSeen = false;
    for (QChar c : text) {
        if (c >= u'0' && c <= u'9')
            continue;
        if ((c == u',' || c == u'.') && !separatorSeen) {
            separatorSeen = true;
            continue;
        }
        return false;
    }
    return true;
}

QValidator::State DecimalInputFormatter::validate(QString& input, int&) const
{
    return accepts(input) ? Acceptable : Invalid;
}
