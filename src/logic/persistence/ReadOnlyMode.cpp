/*
 * Holds the read-only state in one shared object and derives it from the active team's entry in
 * the guest registry. refresh() reads the stores and hands three values to set(), which signals a
 * change; the account being held elsewhere is a separate flag with its own setter. blocksWrites()
 * combines both with the depth of open trusted scopes, and the last scope to close triggers the
 * refresh that was held back meanwhile.
 */
#include "logic/persistence/ReadOnlyMode.h"

#include "logic/persistence/GuestTeamsService.h"
#include "logic/persistence/TeamsService.h"

#include <QDebug>

ReadOnlyMode* ReadOnlyMode::instance()
{
    static ReadOnlyMode mode;
    return &mode;
}

bool ReadOnlyMode::active()
{
    return instance()->active_ || instance()->elsewhere_;
}
bool ReadOnlyMode::accountElsewhere()
{
    return instance()->elsewhere_;
}
void ReadOnlyMode::setAccountElsewhere(bool elsewhere)
{
    ReadOnlyMode* self = instance();
    if (self->elsewhere_ == elsewhere)
        return;
    self->elsewhere_ = elsewhere;
    Q_EMIT self->changed();
}
bool ReadOnlyMode::viewerOnly()
{
    return instance()->viewerOnly_;
}
bool ReadOnlyMode::seeActions()
{
    return instance()->seeActions_;
}

bool ReadOnlyMode::blocksWrites()
{
    const ReadOnlyMode* self = instance();
    // An open scope outranks both flags, so trusted writes pass even while another device holds
    // the account.
    if (self->trustedDepth_ > 0)
        return false;
    if (self->active_ || self->elsewhere_)
        return true;
    // The observable may lag behind the stored state (before the first refresh, or
    // after the registry changed without one); the guard asks the stores itself.
    const auto activeId = TeamsService::activeId();
    return activeId && GuestTeamsService::isReadOnly(*activeId);
}
int ReadOnlyMode::trustedDepth()
{
    return instance()->trustedDepth_;
}

void ReadOnlyMode::set(bool active, bool viewerOnly, bool seeActions)
{
    // Equal values end here, so repeated refreshes do not make listeners update for nothing.
    if (active_ == active && viewerOnly_ == viewerOnly && seeActions_ == seeActions)
        return;
    active_ = active;
    viewerOnly_ = viewerOnly;
    seeActions_ = seeActions;
    Q_EMIT changed();
}

void ReadOnlyMode::refresh()
{
    ReadOnlyMode* self = instance();
    if (self->trustedDepth_ > 0)
        return;
    bool anonymous = false;
    if (self->anonymousCheck_) {
        try {
            anonymous = self->anonymousCheck_();
        } catch (...) {
            anonymous = false;
        }
    }
    try {
        const auto activeId = TeamsService::activeId();
        if (!activeId) {
            // Without an active team nothing is read-only, yet an anonymous user still counts as
            // viewer only.
            self->set(false, anonymous, false);
            return;
        }
        const auto guest = GuestTeamsService::get(*activeId);
        // Unknown guest status counts as read-only: a damaged registry must not
        // turn a followed copy into an editable one.
        const bool readOnly = GuestTeamsService::isReadOnly(*activeId);
        self->set(readOnly, anonymous || (guest && guest->viewerOnly), guest && guest->seeActions);
    } catch (const std::exception& e) {
        // The values from the last successful refresh stay in force, as set() was not reached.
        qWarning().noquote() << "Sola lettura: aggiornamento non riuscito:" << e.what();
    }
}

ReadOnlyMode::TrustedWrites::TrustedWrites()
{
    ++instance()->trustedDepth_;
}

ReadOnlyMode::TrustedWrites::~TrustedWrites()
{
    // With two nested scopes the inner end brings the depth from 2 to 1 and does nothing; the
    // outer one reaches 0 and refreshes.
    if (--instance()->trustedDepth_ == 0)
        refresh();
}

void ReadOnlyMode::setAnonymousUserCheck(std::function<bool()> check)
{
    instance()->anonymousCheck_ = std::move(check);
}

void ReadOnlyMode::resetForTests()
{
    ReadOnlyMode* self = instance();
    self->trustedDepth_ = 0;
    self->anonymousCheck_ = nullptr;
    self->elsewhere_ = false;
    self->set(false, false, false);
}
