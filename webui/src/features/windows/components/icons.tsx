// The window bar's icons, drawn in the text colour so they follow the theme.
const base = { width: 14, height: 14, viewBox: '0 0 16 16', fill: 'none', stroke: 'currentColor', strokeWidth: 1.5, 'aria-hidden': true } as const;

export const DetachIcon = () => (
  <svg {...base}>
    <rect x="2" y="5" width="9" height="9" rx="1.5" />
    <path d="M6 2h8v8" strokeLinecap="round" />
  </svg>
);

export const AttachIcon = () => (
  <svg {...base}>
    <rect x="2" y="2" width="12" height="12" rx="1.5" />
    <path d="M8 2v12M2 8h12" />
  </svg>
);

export const DockIcon = () => (
  <svg {...base}>
    <path d="M3 12h10" strokeLinecap="round" />
  </svg>
);

export const CloseIcon = () => (
  <svg {...base}>
    <path d="M4 4l8 8M12 4l-8 8" strokeLinecap="round" />
  </svg>
);

export const GridIcon = () => (
  <svg {...base}>
    <rect x="2" y="2" width="5" height="5" rx="1" />
    <rect x="9" y="2" width="5" height="5" rx="1" />
    <rect x="2" y="9" width="5" height="5" rx="1" />
    <rect x="9" y="9" width="5" height="5" rx="1" />
  </svg>
);
