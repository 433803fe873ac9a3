/*
 * Keeps one process-wide attendant pointer, null until set.
 */
#include "platform/win/attendant.h"

namespace win {

namespace {
Attendant* attendant = nullptr;
}

Attendant* CurrentAttendant() {
    return attendant;
}

void SetAttendant(Attendant* newAttendant) {
    // Replaces only the pointer; the previous attendant is not deleted.
    attendant = newAttendant;
}

} // namespace win
