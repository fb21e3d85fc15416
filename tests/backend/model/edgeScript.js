// Machines whose answers a test scripts, for what the bridge agent does not speak: a workspace's
// skills ("get_skills"), a file of it ("frontend:file_chunk_request") and "cat" run on a device
// (device.exec). Every request is recorded.
export function edgeScriptState(state) {
  state.edgeScript ??= {
    machines: new Map(), // machine id -> {skills, files: {path: content}, fail: {get_skills?, read?, exec?}}
    calls: [],
    summary() {
      return { machines: this.machines.size, calls: this.calls.length };
    },
  };
  return state.edgeScript;
}

// One POSIX shell word as "sh" reads it (quotes and backslashes), or null when the text is not
// exactly one word.
export function shellWord(text) {
  let out = '';
  let i = 0;
  let any = false;
  while (i < text.length) {
    const c = text[i];
    if (c === "'") {
      const end = text.indexOf("'", i + 1);
      if (end < 0) return null;
      out += text.slice(i + 1, end);
      i = end + 1;
    } else if (c === '"') {
      i++;
      while (i < text.length && text[i] !== '"') {
        if (text[i] === '\\' && '"\\$`'.includes(text[i + 1])) i++;
        else if ('$`'.includes(text[i])) return null;
        out += text[i++];
      }
      if (i >= text.length) return null;
      i++;
    } else if (c === '\\') {
      out += text[i + 1] ?? '';
      i += 2;
    } else if (/[\s;&|<>()$`*?[\]#~]/.test(c)) return null;
    else out += text[i++];
    any = true;
  }
  return any ? out : null;
}
