/*
 * Picks one step per look from three flags, which sent() settles once the picture has reached the
 * display.
 */
#include "platform/presentrule.h"

namespace platform {

presentrule::step presentrule::next(bool changed, bool mayhold) {
    // A second change in a row finds held_ set and goes out.
    if (changed && mayhold && !held_) {
        held_ = true;
        return step::hold;
    }
    held_ = false;
    if (!composed_) return step::whole;
    if (changed) return asked_ ? step::updateall : step::update;
    return asked_ ? step::resend : step::none;
}

void presentrule::sent() {
    composed_ = true;
    asked_ = false;
}

void presentrule::restart() {
    composed_ = false;
    asked_ = true;
    held_ = false;
}

}  // namespace platform
