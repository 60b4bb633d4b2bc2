#pragma once

class CFTComponent;

// The model's four coalesced notifications. Each is queued on the default notification queue,
// coalesced on name and object, so several changes within one event reach the observers once.
// The object is a window controller (FTWindowControllerLink address) or null.
//
// Posting styles: 1 when idle, 2 as soon as possible (next event-loop turn), 3 now (a pending
// duplicate is dropped first).
inline constexpr const char kFTSelectionOfObjectsChanged[] = "FTSelectionOfObjectsChanged";
inline constexpr const char kFTDocViewBoundsMayBeChanged[] = "FTDocViewBoundsMayBeChanged";
inline constexpr const char kFTMaybeChangeTextWrapping[] = "FTMaybeChangeTextWrapping";
inline constexpr const char kFTNextStepForCheckSpelling[] = "FTNextStepForCheckSpelling";
// User-info key of the spelling step: the checked component as a pointer value (quintptr).
inline constexpr const char kFTCheckedKey[] = "checked";

void postFTSelectionOfObjectsChanged(const void *object, unsigned style);
void postDocViewBoundsMayBeChanged(const void *object, unsigned style);
void postFTMaybeChangeTextWrapping(const void *object, unsigned style);
void postFTNextStepForCheckSpelling(const CFTComponent *checked, const void *object);
