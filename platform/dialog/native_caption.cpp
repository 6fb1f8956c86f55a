/*
 * Looks up the atoms it needs, then overwrites both X title properties of a top-level window with
 * zero-length values over Qt's own connection.
 */
#include "platform/dialog/native_caption.h"

#include <xcb/xcb.h>
#include <QGuiApplication>
#include <QWidget>

#include <cstring>
#include <memory>

namespace dialog {

namespace {

xcb_atom_t InternAtom(xcb_connection_t* connection, const char* name) {
    const auto cookie =
        xcb_intern_atom(connection, 0, static_cast<uint16_t>(std::strlen(name)), name);
    // xcb replies are allocated with malloc, so they must be released with free; a null reply
    // becomes XCB_ATOM_NONE.
    std::unique_ptr<xcb_intern_atom_reply_t, decltype(&std::free)> reply(
        xcb_intern_atom_reply(connection, cookie, nullptr), &std::free);
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

}  // namespace

void ClearNativeCaption(QWidget& window) {
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    if (x11 == nullptr || !window.isWindow() ||
        QGuiApplication::platformName() != QLatin1String("xcb")) {
        return;
    }
    xcb_connection_t* connection = x11->connection();
    if (connection == nullptr) {
        return;
    }
    // winId() creates the native window if there is none yet, so the properties have something to
    // sit on.
    const auto handle = static_cast<xcb_window_t>(window.winId());
    const xcb_atom_t netWmName = InternAtom(connection, "_NET_WM_NAME");
    const xcb_atom_t utf8String = InternAtom(connection, "UTF8_STRING");
    if (netWmName != XCB_ATOM_NONE && utf8String != XCB_ATOM_NONE) {
        xcb_change_property(connection, XCB_PROP_MODE_REPLACE, handle, netWmName, utf8String, 8, 0,
                            nullptr);
    }
    // WM_NAME and STRING are predefined atoms, so this works even when the lookups above failed.
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, handle, XCB_ATOM_WM_NAME,
                        XCB_ATOM_STRING, 8, 0, nullptr);
    // xcb buffers requests; without the flush the old title could stay until something else is
    // sent.
    xcb_flush(connection);
}

}  // namespace dialog
