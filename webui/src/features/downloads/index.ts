// Download pages of the service's clients.
export { CLIENTS, clientById, installerUrl, type Client, type ClientId } from './clients';
export { DownloadPage, DownloadsFrame, DownloadsOverview } from './components/Downloads';
export { showDownloadNotice, watchDownloads } from './downloadNotices';
