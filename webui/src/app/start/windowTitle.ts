// The window title follows the open project and todo; its updater arrives with the desktop
// shell's services, and the data provider already starts it here.
export function useWindowTitleUpdater(): void {}
