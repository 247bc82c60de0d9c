#pragma once

#include <QString>
#include <QStringView>
#include <initializer_list>

// One entry of a generated language table: a getter's text, or a method's template in which
// argument references and counting blocks are marked (see CatalogTemplate). A text that is not
// written yet has no characters (`chars == nullptr`).
struct CatalogText {
    const char16_t* chars;
    qsizetype size;
};

// One generated language: its code ("de") and one text per key, in registry order.
struct CatalogLanguage {
    const char16_t* code;
    const CatalogText* texts;
};

// One argument of a method: a text (borrowed for the call) or an integer, written in plain digits
// when inserted. Trivial to build, so the thousands of generated methods stay small.
struct CatalogArg {
    constexpr CatalogArg(const QString& value) : text(&value) {}  // NOLINT: implicit by design
    constexpr CatalogArg(int value) : number(value) {}  // NOLINT: implicit by design

    const QString* text = nullptr;
    qint64 number = 0;
};

// Turns the generated tables into texts. Templates are pre-parsed by the generator:
//   kArgMark, index          the argument with that index ('0' + index)
//   kPluralMark, index       a counting block, followed by its forms and kEndMark
//   kFormMark, category      a form for that category ('0' + PluralCategory), up to the next mark
// Every other character is literal text; the generator refuses texts holding these marks.
class CatalogTemplate {
public:
    static constexpr char16_t kArgMark = 0x01;
    static constexpr char16_t kPluralMark = 0x02;
    static constexpr char16_t kFormMark = 0x03;
    static constexpr char16_t kEndMark = 0x04;

    // A getter's text, or the key's name while the text is not written.
    static QString text(const CatalogText& text, const CatalogText& keyName);

    // A method's text: the template with the arguments inserted unchanged and, in a counting block,
    // the form that `count` takes in the language. The key's name while the text is not written.
    static QString compose(const CatalogText& text, const CatalogText& keyName, std::initializer_list<CatalogArg> args,
        qint64 count, const char16_t* languageCode);

    // The language part of a locale name: "pl-PL" and "pl_PL" give "pl".
    static QString languageOf(const QString& localeName);
};
