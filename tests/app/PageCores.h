#pragma once
// The eight pages' logic over tables of controls, loaded and stored in the settings command's
// order, shown and left as the sheet does it.
#include "TableControls.h"
#include "app/pages/ColorSetPageCore.h"
#include "app/pages/FFT3DSpecPageCore.h"
#include "app/pages/FFTDetailPageCore.h"
#include "app/pages/FFTPageCore.h"
#include "app/pages/MeasTimePageCore.h"
#include "app/pages/PageLinks.h"
#include "app/pages/RecPageCore.h"
#include "app/pages/WaveDspPageCore.h"
#include "app/pages/WaveletPageCore.h"

struct PageCores {
    PageCores()
    {
        // A fixed figure of free space keeps the recording page's texts the same on every machine.
        rec.m_FreeBytes = [](const std::string&) { return std::optional<uint64_t>(1ull << 30); };
    }
    SettingsPageSet Pages() { return {rec, wave, fft, detail, spec3d, meas, wavelet, color}; }
    void Load(SheetSettings& s) { Pages().Load(s); }
    void Store(SheetSettings& s) { Pages().Store(s); }
    // The tab is shown: set up the first time, then activated.
    TableControls& Show(PageCore& page)
    {
        TableControls& t = TableOf(page);
        if (!page.HasControls()) {
            page.AttachControls(&t);
            page.OnInitDialog();
        }
        page.OnSetActive();
        return t;
    }
    bool Leave(PageCore& page) { return !page.HasControls() || page.OnKillActive(); }

    TableControls& TableOf(PageCore& page)
    {
        PageCore* all[] = {&rec, &wave, &fft, &detail, &spec3d, &meas, &wavelet, &color};
        for (int i = 0; i < 8; ++i)
            if (all[i] == &page)
                return tables[i];
        return tables[0];
    }

    RecPageCore rec;
    WaveDspPageCore wave;
    FFTPageCore fft;
    FFTDetailPageCore detail;
    FFT3DSpecPageCore spec3d;
    MeasTimePageCore meas;
    WaveletPageCore wavelet;
    ColorSetPageCore color;
    TableControls tables[8];
};
