// The web data managers of the process, one per folder of web data: the web
// apps that share a sign-in use one manager, so that one network process
// keeps their cookies and storage and each sees at once what another sets.
// Every other web app has a manager of its own. A manager goes with the last
// web session that uses it.
#pragma once

#include "gobject_ptr.h"
#include "places.h"
#include "web/engine_types.h"

namespace vantor {

// The manager of files.session_data and files.session_cache, its cookies
// kept in files.cookies: the one in use, else a new one.
GObjectPtr<WebKitWebsiteDataManager> web_data_manager(const LaunchFiles& files);

}  // namespace vantor
