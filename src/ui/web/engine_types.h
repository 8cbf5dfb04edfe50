// The web engine's C types by name alone, for the headers of this folder that
// the rest of the program includes: they may speak of a WebKitWebView* without
// WebKit's headers, which only the sources of this folder can include (the
// build gives no other source WebKit's include path).
#pragma once

extern "C" {
typedef struct _WebKitDownload WebKitDownload;
typedef struct _WebKitNotification WebKitNotification;
typedef struct _WebKitPermissionRequest WebKitPermissionRequest;
typedef struct _WebKitPolicyDecision WebKitPolicyDecision;
typedef struct _WebKitPrintOperation WebKitPrintOperation;
typedef struct _WebKitUserContentManager WebKitUserContentManager;
typedef struct _WebKitWebContext WebKitWebContext;
typedef struct _WebKitWebView WebKitWebView;
typedef struct _WebKitWebsiteDataManager WebKitWebsiteDataManager;
}
