#pragma once

// What a document rule tells the window: nothing, a warning to show (the
// value is taken all the same) or a refusal (the old value stays). The rule
// never shows anything itself; the window puts the text in a message box
// with the caption and icon given (the error icon unless said otherwise).

#include <QString>

namespace quelt {

struct Notice {
    enum Kind { None, Warning, Refusal };
    enum class Icon { Error, Question };
    Kind kind = None;
    QString text;
    QString caption;
    Icon icon = Icon::Error;

    bool isNone() const { return kind == None; }
    bool refused() const { return kind == Refusal; }
    explicit operator bool() const { return kind != None; }

    static Notice warning(const QString &text, const QString &caption = captionDataError())
    {
        return {Warning, text, caption};
    }
    static Notice refusal(const QString &text, const QString &caption = captionDataError())
    {
        return {Refusal, text, caption};
    }
    static QString captionDataError() { return QStringLiteral("資料錯誤"); }
};

} // namespace quelt
