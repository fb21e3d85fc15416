// Folders of this browser: folders the user handed to the page (dropped on a composer), which the
// page keeps by their handles and the settings list. `splitDrop` takes a drop apart into its
// files and its folders.
export { useBrowserFolders, addBrowserFolders, removeBrowserFolder, type BrowserFolder } from './stores/browserFolders';
export { splitDrop, canHoldFolders, type SplitDrop } from './drop';
