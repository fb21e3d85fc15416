// The downloads overview (a page of the workspace) and one client's page (under the downloads
// layout, with the list of clients beside it).
import type { ReactNode } from 'react';
import { Link } from '@tanstack/react-router';
import { openLink } from '../../../entities/workspace';
import { CLIENTS, installerUrl, type Client } from '../clients';

function InstallerButtons({ client }: { client: Client }) {
  return (
    <div className="download-buttons">
      {client.installers.map((i) => {
        const href = installerUrl(i);
        return (
          <a
            key={i.file}
            className="button primary"
            href={href}
            onClick={(e) => {
              e.preventDefault();
              openLink(href);
            }}
          >
            Download for {i.platform}
          </a>
        );
      })}
    </div>
  );
}

export function DownloadsOverview() {
  return (
    <section className="downloads" aria-labelledby="downloads-title">
      <h1 id="downloads-title">Downloads</h1>
      <ul className="download-cards">
        {CLIENTS.map((c) => (
          <li key={c.id} className="download-card">
            <h2>
              <Link to="/downloads/$client" params={{ client: c.id }}>
                {c.name}
              </Link>
            </h2>
            <p>{c.summary}</p>
          </li>
        ))}
      </ul>
    </section>
  );
}

export function DownloadPage({ client }: { client: Client }) {
  return (
    <section className="download-page" aria-labelledby="download-title">
      <h1 id="download-title">{client.name}</h1>
      <p>{client.summary}</p>
      <InstallerButtons client={client} />
    </section>
  );
}

export function DownloadsFrame({ children }: { children: ReactNode }) {
  return (
    <div className="downloads-frame">
      <nav className="downloads-nav" aria-label="Downloads">
        <Link to="/downloads" className="downloads-home" activeOptions={{ exact: true }}>
          All downloads
        </Link>
        {CLIENTS.map((c) => (
          <Link key={c.id} to="/downloads/$client" params={{ client: c.id }} activeProps={{ 'aria-current': 'page' }}>
            {c.name}
          </Link>
        ))}
      </nav>
      <main className="downloads-main">{children}</main>
    </div>
  );
}
