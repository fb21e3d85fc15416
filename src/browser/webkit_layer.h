// The web-view layer on WebKitGTK: each pane a WebKitWebView laid over the calling web view
// inside the GtkOverlay that holds it, all panes in one web context of their own (one
// persistent profile, no application scheme, no application IPC).
#pragma once

#include "browser/pane_view.h"

#include <glib.h>

#include <string>

typedef struct _WebKitWebContext WebKitWebContext;

namespace quellmoth::browser {

// "WebView2 error: 0x<code> "<message>"": the form every failed web-view call is reported in.
std::string webview_error_text(const GError *error);

class WebKitLayer : public WebViewLayer {
  public:
    WebKitLayer() = default;
    WebKitLayer(const WebKitLayer &) = delete;
    WebKitLayer &operator=(const WebKitLayer &) = delete;
    ~WebKitLayer() override;

    // The calling view must be a GtkWidget with a GtkOverlay among its ancestors (the main
    // window puts its web view in one); panes become children of that overlay.
    Result<std::unique_ptr<PaneView>> create(const PaneSetup &setup,
                                             PaneHandlers handlers) override;

    // The shared browser context, made by the first creation; null before.
    WebKitWebContext *context() const { return context_; }

  private:
    WebKitWebContext *context_ = nullptr;
};

}  // namespace quellmoth::browser
