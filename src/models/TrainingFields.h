#pragma once

#include "core/Json.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <optional>

// The fixed vocabularies of the training records and the lenient field readers they
// share. Phases and muscles are stored as these words whatever the interface language.
class TrainingFields {
public:
    // "Riscaldamento" ... "Pesi", in the order the training screens offer them.
    static const QStringList& phaseWords();
    // "chest" ... "calves": the vocabulary of the muscle picker and the catalog import.
    static const QStringList& muscleIds();

    // The legacy word "Stretching" becomes "Allungamento"; anything else is kept.
    static std::optional<QString> normalizePhase(const std::optional<QString>& value);
    // A trimmed http(s) link with a host, at most 300 characters and without
    // whitespace; anything else is dropped.
    static std::optional<QString> normalizeVideoUrl(const std::optional<QString>& value);
    // Trimmed, non-empty, de-duplicated strings of an array in first-seen order;
    // any other value gives an empty list.
    static QStringList normalizeMuscles(const Json& value);

    // Standard Base64; nothing when the text does not decode.
    static std::optional<QByteArray> safeDecodePhoto(const QString& text);
    static bool isGifBytes(const QByteArray& bytes);
};
