// The panes' cookie store on WebKitGTK: reads, writes and deletes through the cookie manager of
// the panes' own web context, one asynchronous call after another, with one outcome at the end.
#pragma once

#include "base/one_shot.h"
#include "browser/cookie_jar.h"

#include <string>
#include <vector>

typedef struct _WebKitCookieManager WebKitCookieManager;

namespace quellmoth::browser {

// Every cookie when urls is empty, else those sent to any of urls, each cookie once.
void read_cookies(WebKitCookieManager *manager, const std::vector<std::string> &urls,
                  Sender<CookieOutcome> reply);
void write_cookies(WebKitCookieManager *manager, const std::vector<Cookie> &cookies,
                   Sender<CookieOutcome> reply);
void remove_cookies(WebKitCookieManager *manager, const CookieFilter &filter,
                    Sender<CookieOutcome> reply);

}  // namespace quellmoth::browser
