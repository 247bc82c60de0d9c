/*
 * Stores two preferences, a flag for the tour and a list of dismissed hint ids, and moves both in
 * and out of a backup block. Changes to the hints read the stored list as a set, add to it and
 * write the whole list back sorted, so an id dismissed twice is kept once.
 */
#include "logic/persistence/OnboardingService.h"

#include "platform/PreferenceStore.h"

#include <QStringList>
#include <algorithm>

namespace {

const QString kTourSeen = QStringLiteral("onboarding_tour_seen_v1");
const QString kHints = QStringLiteral("onboarding_hints_dismissed_v1");

WriteResult storeSorted(const QSet<QString>& ids)
{
    QStringList list(ids.begin(), ids.end());
    std::sort(list.begin(), list.end()); // plain code-unit order, independent of the locale
    return writeResultOf(Preferences::store().setStringList(kHints, list));
}

} // namespace

bool OnboardingService::tourSeen()
{
    return Preferences::store().getBool(kTourSeen).value_or(false);
}

WriteResult OnboardingService::markTourSeen()
{
    return writeResultOf(Preferences::store().setBool(kTourSeen, true));
}

QSet<QString> OnboardingService::dismissedHints()
{
    const QStringList stored = Preferences::store().getStringList(kHints).value_or(QStringList());
    return QSet<QString>(stored.begin(), stored.end());
}

WriteResult OnboardingService::dismissHint(const QString& id)
{
    QSet<QString> ids = dismissedHints();
    ids.insert(id);
    return storeSorted(ids);
}

WriteResult OnboardingService::resetHints()
{
    return writeResultOf(Preferences::store().remove(kHints));
}

Json OnboardingService::toJson()
{
    // Sorted here as well, so the block's order does not depend on the order in which the list was
    // stored.
    QStringList hints = Preferences::store().getStringList(kHints).value_or(QStringList());
    std::sort(hints.begin(), hints.end());
    Json o = Json::object();
    o["tourSeen"] = tourSeen();
    Json list = Json::array();
    for (const QString& h : hints)
        list.push_back(json::fromQString(h));
    o["hintsDismissed"] = std::move(list);
    return o;
}

WriteResult OnboardingService::fromJson(const Json& block)
{
    // A block that is not an object has nothing to apply, which counts as success; entries of the
    // wrong type are likewise passed over.
    if (!block.is_object())
        return WriteResult::saved;
    bool ok = true;
    const auto seen = block.find("tourSeen");
    if (seen != block.end() && seen->is_boolean() && seen->get<bool>())
        ok = markTourSeen() == WriteResult::saved;
    const auto hints = block.find("hintsDismissed");
    if (hints != block.end() && hints->is_array()) {
        QSet<QString> incoming;
        for (const Json& h : *hints) {
            if (h.is_string())
                incoming.insert(json::toQString(h));
        }
        // Stored a, b and incoming b, c give a, b, c. The store call stands before "&& ok" so that
        // the hints are written even when marking the tour failed, while that failure still
        // reaches the result.
        if (!incoming.isEmpty())
            ok = storeSorted(dismissedHints().unite(incoming)) == WriteResult::saved && ok;
    }
    return writeResultOf(ok);
}
