#pragma once

class MediaComponent;
class QWidget;

// The engine's one entry point, looked up by name in its module (app/EngineModule): the
// program maps libmpv and its libraries only once a player is made.
extern "C" MediaComponent *varnopiMakeEngineComponent(QWidget *parent);
