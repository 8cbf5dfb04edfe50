/*
 * Shares one WebKit website data manager per session data folder across the process. A static map
 * holds borrowed pointers keyed by folder. web_data_manager hands out a new reference to an
 * existing manager, or creates and registers one. A weak reference removes the entry when the
 * manager is finalized.
 */
#include "web/shared_web_data.h"

#include <webkit2/webkit2.h>

#include <map>
#include <string>

namespace vantor {

namespace {

// The managers in use, by their data folder; each leaves as it goes. Only
// the main thread makes web sessions.
std::map<std::string, WebKitWebsiteDataManager*>& managers_in_use() {
    // Holds no references, so the map never keeps a manager alive.
    static std::map<std::string, WebKitWebsiteDataManager*> managers;
    return managers;
}

void forget_manager(gpointer folder, GObject*) {
    auto* key = static_cast<std::string*>(folder);
    managers_in_use().erase(*key);
    delete key;
}

}  // namespace

GObjectPtr<WebKitWebsiteDataManager> web_data_manager(const LaunchFiles& files) {
    auto& managers = managers_in_use();
    if (const auto found = managers.find(files.session_data); found != managers.end())
        return share_ref(found->second);
    auto manager = adopt_ref(webkit_website_data_manager_new(
        "base-data-directory", files.session_data.c_str(), "base-cache-directory",
        files.session_cache.c_str(), nullptr));
    webkit_cookie_manager_set_persistent_storage(
        webkit_website_data_manager_get_cookie_manager(manager.get()), files.cookies.c_str(),
        WEBKIT_COOKIE_PERSISTENT_STORAGE_SQLITE);
    managers.emplace(files.session_data, manager.get());
    // The heap copy of the folder is the weak reference's data; forget_manager erases by it and
    // then deletes it.
    g_object_weak_ref(G_OBJECT(manager.get()), forget_manager, new std::string(files.session_data));
    return manager;
}

}  // namespace vantor
