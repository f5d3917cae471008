// Feeds text to the layout expression parser, as a whole expression and as
// a text with [expression] parts, and evaluates what parses.
#include "platform/report/expression.h"

#include <cstdint>

namespace {

struct NullResolver : qrep::Resolver {
    QVariant reference(const qrep::ExprNode &) override { return 1.0; }
    QVariant aggregate(const qrep::ExprNode &) override { return 2.0; }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char *>(data), qsizetype(size));
    NullResolver resolver;
    if (auto node = qrep::parseExpression(text))
        qrep::formatValue(qrep::evaluate(*node, resolver), QStringLiteral("#,##0.00"));
    qrep::TextTemplate parts;
    if (qrep::parseTemplate(text, &parts)) {
        for (const auto &p : parts.parts) {
            if (p.expr)
                qrep::evaluate(*p.expr, resolver);
        }
    }
    return 0;
}
