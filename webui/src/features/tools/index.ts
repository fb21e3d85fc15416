// A tool operation's window: an install, uninstall or update with its output as it comes, and
// "Fix with AI" when it fails. The operations themselves are entities/tools.
export { ToolOpWindow } from './components/ToolOpWindow';
