#pragma once
// Pixels of the screen, and of a text drawn in the form's font, for the tests of what the window
// looks like.
#include "platform/win32.h"

#include <algorithm>
#include <string>
#include <vector>

// The pixels of a part of the screen, as the player sees them.
struct Pixels {
    int width = 0, height = 0;
    std::vector<COLORREF> colours;

    static Pixels of(const RECT &area)
    {
        Pixels pixels;
        pixels.width = area.right - area.left;
        pixels.height = area.bottom - area.top;
        HDC screen = GetDC(nullptr);
        HDC memory = CreateCompatibleDC(screen);
        BITMAPINFO info{};
        info.bmiHeader = {
            sizeof(BITMAPINFOHEADER), pixels.width, -pixels.height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void *bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        BitBlt(memory, 0, 0, pixels.width, pixels.height, screen, area.left, area.top, SRCCOPY);
        GdiFlush();
        for (int i = 0; i < pixels.width * pixels.height; ++i) {
            DWORD bgra = static_cast<DWORD *>(bits)[i];
            pixels.colours.push_back(RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF));
        }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        ReleaseDC(nullptr, screen);
        return pixels;
    }
    // The same text drawn on white in the form's font, regular or bold.
    static Pixels text(const std::string &text, bool bold, COLORREF colour)
    {
        RECT area{0, 0, 300, 20};
        HDC memory = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), 300, -20, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void *bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previousBitmap = SelectObject(memory, bitmap);
        HFONT font = CreateFontA(-11, 0, 0, 0, bold ? FW_BOLD : FW_NORMAL, 0, 0, 0, DEFAULT_CHARSET,
                                 0, 0, 0, 0, "MS Sans Serif");
        HGDIOBJ previousFont = SelectObject(memory, font);
        FillRect(memory, &area, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
        SetTextColor(memory, colour);
        SetBkMode(memory, TRANSPARENT);
        DrawTextA(memory, text.c_str(), -1, &area, DT_SINGLELINE | DT_NOPREFIX);
        GdiFlush();
        Pixels pixels;
        pixels.width = 300;
        pixels.height = 20;
        for (int i = 0; i < 300 * 20; ++i) {
            DWORD bgra = static_cast<DWORD *>(bits)[i];
            pixels.colours.push_back(RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF));
        }
        SelectObject(memory, previousFont);
        SelectObject(memory, previousBitmap);
        DeleteObject(font);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return pixels;
    }
    // One of the system's icons (IDI_WARNING, say) drawn at its own size on a background.
    static Pixels icon(LPCSTR which, int width, int height, COLORREF background)
    {
        HDC memory = CreateCompatibleDC(nullptr);
        BITMAPINFO info{};
        info.bmiHeader = {sizeof(BITMAPINFOHEADER), width, -height, 1, 32, BI_RGB, 0, 0, 0, 0, 0};
        void *bits = nullptr;
        HBITMAP bitmap = CreateDIBSection(memory, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
        HGDIOBJ previous = SelectObject(memory, bitmap);
        RECT area{0, 0, width, height};
        HBRUSH brush = CreateSolidBrush(background);
        FillRect(memory, &area, brush);
        DeleteObject(brush);
        DrawIconEx(memory, 0, 0, LoadIcon(nullptr, which), 0, 0, 0, nullptr, DI_NORMAL);
        GdiFlush();
        Pixels pixels;
        pixels.width = width;
        pixels.height = height;
        for (int i = 0; i < width * height; ++i) {
            DWORD bgra = static_cast<DWORD *>(bits)[i];
            pixels.colours.push_back(RGB((bgra >> 16) & 0xFF, (bgra >> 8) & 0xFF, bgra & 0xFF));
        }
        SelectObject(memory, previous);
        DeleteObject(bitmap);
        DeleteDC(memory);
        return pixels;
    }
    // How many pixels two pictures of one size have alike.
    int same(const Pixels &other) const
    {
        int alike = 0;
        for (std::size_t i = 0; i < colours.size() && i < other.colours.size(); ++i)
            alike += colours[i] == other.colours[i];
        return alike;
    }
    int count(COLORREF colour) const
    {
        return static_cast<int>(std::count(colours.begin(), colours.end(), colour));
    }
    // Pixels of text: dark ones (black, purple, red), not the greys of edges and shadows.
    int ink(int fromX = 0) const
    {
        int dark = 0;
        for (int y = 0; y < height; ++y)
            for (int x = fromX; x < width; ++x) {
                COLORREF c = colours[static_cast<std::size_t>(y * width + x)];
                dark += GetRValue(c) * 30 + GetGValue(c) * 59 + GetBValue(c) * 11 < 9000;
            }
        return dark;
    }
};
