#pragma once

namespace quellmoth {

// For a bridge started by the application (a parent running this same executable): the
// process gets SIGTERM when that parent ends, crash included, instead of living on as an
// orphan. The kernel ties this to the parent's spawning thread; the application spawns its
// bridges from threads that outlive them (the UI thread, or the one waiting for the child).
// A bridge started by anything else (a shell) is left alone.
void end_with_parent_app();

}  // namespace quellmoth
