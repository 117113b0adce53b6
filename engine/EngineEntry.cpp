/*
 * Builds an MpvComponent but returns its base, so callers need no engine type.
 */
#include "engine/EngineEntry.h"

#include "engine/MpvComponent.h"

extern "C" MediaComponent *varnopiMakeEngineComponent(QWidget *parent) {
    return new MpvComponent(parent);
}
