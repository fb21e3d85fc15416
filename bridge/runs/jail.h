#pragma once
// The shells' jail: with a usable device policy whose jail flag is on, every shell and
// everything it starts runs inside a Landlock ruleset that it enters before its exec. Inside:
// the workspaces may be read and written; the system's folders, the tool PATH and the shell
// itself read and run; the temporary folders and the devices used; the run scripts' folder
// read. Nothing else under the user's home folder, nor the agent's config folder wherever it
// lies, can be reached: a system or temporary folder that holds one of them is granted entry
// by entry around it.

#include <cstddef>

// Whether shells are to be jailed and can be: 1 with a usable policy whose jail flag is on on
// a kernel with Landlock, else 0.
int jail_active();

// The ruleset a shell about to start from `shell` enters: a descriptor (close-on-exec, owned
// here, valid until the next call), or -1 when shells run unconfined. -2 with errno set when
// the jail is wanted but could not be built: then the shell must not start. Built once and
// kept while its inputs (policy, home, PATH, temporary folder, shell) stay the same and no
// missing workspace has appeared.
int jail_ruleset_for(const char *shell);
