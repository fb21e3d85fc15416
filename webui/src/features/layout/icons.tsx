// The layout's few icons, drawn in the text colour so they follow the theme.
const base = { width: 16, height: 16, viewBox: '0 0 16 16', fill: 'none', stroke: 'currentColor', strokeWidth: 1.5, 'aria-hidden': true } as const;

export const SearchIcon = () => (
  <svg {...base}>
    <circle cx="7" cy="7" r="4.5" />
    <path d="M10.5 10.5 14 14" strokeLinecap="round" />
  </svg>
);

export const PeopleIcon = () => (
  <svg {...base}>
    <circle cx="6" cy="5.5" r="2.5" />
    <path d="M1.5 13.5c.6-2.4 2.3-3.5 4.5-3.5s3.9 1.1 4.5 3.5" strokeLinecap="round" />
    <path d="M10.5 3.2a2.5 2.5 0 0 1 0 4.6M12 10.3c1.2.5 2 1.5 2.5 3.2" strokeLinecap="round" />
  </svg>
);

export const SidebarIcon = () => (
  <svg {...base}>
    <rect x="1.75" y="2.75" width="12.5" height="10.5" rx="2" />
    <path d="M6 3v10" />
  </svg>
);

export const PencilIcon = () => (
  <svg {...base} width={14} height={14}>
    <path d="M10.5 2.5 13.5 5.5 5.5 13.5H2.5V10.5Z" strokeLinejoin="round" />
  </svg>
);

export const TrashIcon = () => (
  <svg width="14" height="14" viewBox="0 0 16 16" fill="none" stroke="currentColor" strokeWidth="1.4" aria-hidden="true">
    <path d="M2.5 4h11M6 4V2.5h4V4M4 4l.7 9.5h6.6L12 4" />
  </svg>
);

export const MenuIcon = () => (
  <svg {...base}>
    <path d="M2.5 4h11M2.5 8h11M2.5 12h11" strokeLinecap="round" />
  </svg>
);

export const BellIcon = () => (
  <svg {...base}>
    <path d="M4 11V7a4 4 0 0 1 8 0v4l1.5 1.5h-11Z" strokeLinejoin="round" />
    <path d="M6.5 14a1.5 1.5 0 0 0 3 0" strokeLinecap="round" />
  </svg>
);
