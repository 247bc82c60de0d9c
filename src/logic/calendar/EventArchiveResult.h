#pragma once

// What turning a calendar match into a match of the archive did.
enum class EventArchiveResult { added, alreadyThere, notAMatch, noTeam, failed };
