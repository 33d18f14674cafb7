#pragma once
// A memory device context on a bitmap that measures text as cw x ch pixels a character and logs
// what it draws: layouts and drawing costs are checked against the log, colours against the pixels.
#include <algorithm>
#include <string>
#include <vector>

#include "platform/gdi/CDC.h"

namespace testsupport {

struct LoggedDevice {
    CDC dc;
    CBitmap bitmap;
    CBitmap* old = nullptr;
    DrawLog log;
    LoggedDevice(int w, int h, int cw = 8, int ch = 16)
    {
        dc.CreateCompatibleDC(nullptr);
        bitmap.CreateCompatibleBitmap(&dc, w, h);
        old = dc.SelectObject(&bitmap);
        dc.FillSolidRect(0, 0, w, h, 0x000000);
        dc.SetFixedTextMetrics(cw, ch);
        dc.SetDrawLog(&log);
    }
    ~LoggedDevice() { dc.SelectObject(old); }
    std::vector<DrawOp> Ops(DrawOp::Kind kind) const
    {
        std::vector<DrawOp> v;
        for (const DrawOp& op : log)
            if (op.kind == kind)
                v.push_back(op);
        return v;
    }
    std::vector<std::string> Texts() const
    {
        std::vector<std::string> v;
        for (const DrawOp& op : log)
            if (op.kind == DrawOp::Text)
                v.push_back(op.text);
        return v;
    }
    bool HasText(const std::string& t) const
    {
        auto texts = Texts();
        return std::find(texts.begin(), texts.end(), t) != texts.end();
    }
    // Pixels of a colour in the rectangle (right and bottom exclusive).
    int Count(int left, int top, int right, int bottom, COLORREF colour)
    {
        int n = 0;
        for (int y = top; y < bottom; ++y)
            for (int x = left; x < right; ++x)
                n += dc.GetPixel(x, y) == colour;
        return n;
    }
};

} // namespace testsupport
