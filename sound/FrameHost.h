#pragma once
// What the document and the view need of the main frame beyond what the engine needs: the slider
// bar's document and the wait cursor. The frame implements it; without a frame (tests, or before
// the frame exists) these do nothing.
#include "sound/EngineHost.h"

class CPexamonDoc;

class FrameHost : public EngineHost {
public:
    // The document the position slider bar follows (CSliderBar), null before it has one.
    virtual CPexamonDoc* SliderBarDocument() const { return nullptr; }
    virtual void SetSliderBarDocument(CPexamonDoc* /*doc*/) {}
    // The application's wait cursor around long redraws.
    virtual void BeginWaitCursor() {}
    virtual void EndWaitCursor() {}
};
