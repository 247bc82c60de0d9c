#pragma once

#include <QString>
#include <optional>

// The four orders of the training sheets list, in the order of its sort menu.
enum class SheetSort { custom, date, name, exercises };

// The sheet list's order as the user chose it, and its stored text: "personalizzato",
// or the sort's word ("data", "nome", "esercizi") followed by "_asc" or "_desc".
struct SheetSortMode {
    SheetSort sort = SheetSort::date;
    bool ascending = false; // meaningless for the custom order

    // No stored text, or a word that is no sort: by date, newest first.
    static SheetSortMode fromStored(const std::optional<QString>& text);
    QString storedText() const;

    // The menu's choice: another sort (or the custom order) starts descending, except
    // the name sort (A to Z); the current sort chosen again turns its direction.
    SheetSortMode picked(SheetSort chosen) const;

    static QString word(SheetSort sort);

    bool operator==(const SheetSortMode&) const = default;
};
