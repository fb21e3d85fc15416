// The screens of the main layout's own routes: links that bring a claim, a shared prompt or a
// template, and the download pages.
import { getRouteApi, Outlet, useSearch } from '@tanstack/react-router';
import { ClaimScreen } from '../../features/claim';
import { PromptPrefill, SharePrefill, TemplatePrefill } from '../../features/new-todo';
import { clientById, DownloadPage, DownloadsFrame } from '../../features/downloads';
import { Workspace } from './Workspace';

const claimApi = getRouteApi('/main/claim/$token');
const shareApi = getRouteApi('/main/share/$shareId');
const templateApi = getRouteApi('/main/template/$templateId');
const downloadApi = getRouteApi('/main/downloads/downloads/$client');

export function ClaimLinkScreen() {
  const { token } = claimApi.useParams();
  return <ClaimScreen token={token} />;
}

export function ShareLinkScreen() {
  const { shareId } = shareApi.useParams();
  const { animate } = shareApi.useSearch();
  return (
    <>
      <SharePrefill shareId={shareId} animate={animate} />
      <Workspace />
    </>
  );
}

export function TemplateLinkScreen() {
  const { templateId } = templateApi.useParams();
  const { animate } = templateApi.useSearch();
  return (
    <>
      <TemplatePrefill templateId={templateId} animate={animate} />
      <Workspace />
    </>
  );
}

export function NewTodoPrefill() {
  const search = useSearch({ strict: false }) as { prompt?: string; animate?: string; requirements?: string };
  return <PromptPrefill prompt={search.prompt} animate={search.animate} requirements={search.requirements} />;
}

export function DownloadsLayout() {
  return (
    <DownloadsFrame>
      <Outlet />
    </DownloadsFrame>
  );
}

export function DownloadScreen() {
  const { client } = downloadApi.useParams();
  const found = clientById(client);
  return found ? <DownloadPage client={found} /> : null;
}
