#include "platform/presentrule.h"

namespace platform {

presentrule::step presentrule::next(uint32_t changes) const {
    if (!uploaded_ || changes != uploadedat_) return step::upload;
    return asked_ ? step::present : step::none;
}

void presentrule::uploaded(uint32_t changes) {
    uploadedat_ = changes;
    uploaded_ = true;
}

void presentrule::presented() { asked_ = false; }

void presentrule::windowasks() { asked_ = true; }

void presentrule::picturelost() { uploaded_ = false; }

void presentrule::restart() {
    uploaded_ = false;
    asked_ = true;
}

}  // namespace platform
