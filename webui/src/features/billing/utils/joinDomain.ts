// A team's join domain lets anyone who signs up with an address there into the team, so it must be
// the organisation's own: a mail service where anybody can get an address would open the team to
// everybody. The service checks the form of the domain; this refuses the public mail services.

// The widely used free mail services, by the domains their users' addresses end in.
const PUBLIC_MAIL = new Set([
  'gmail.com', 'googlemail.com',
  'outlook.com', 'hotmail.com', 'hotmail.co.uk', 'hotmail.fr', 'hotmail.de', 'hotmail.it', 'live.com', 'live.co.uk', 'msn.com',
  'yahoo.com', 'yahoo.co.uk', 'yahoo.fr', 'yahoo.de', 'yahoo.it', 'yahoo.es', 'yahoo.co.jp', 'ymail.com', 'rocketmail.com',
  'icloud.com', 'me.com', 'mac.com',
  'aol.com', 'aim.com',
  'proton.me', 'protonmail.com', 'protonmail.ch', 'pm.me',
  'gmx.com', 'gmx.de', 'gmx.net', 'gmx.at', 'web.de', 't-online.de', 'freenet.de',
  'mail.com', 'email.com', 'inbox.com', 'zoho.com', 'zohomail.com', 'fastmail.com', 'hey.com',
  'tutanota.com', 'tutanota.de', 'tuta.io', 'tuta.com', 'mailbox.org', 'posteo.de', 'disroot.org',
  'yandex.com', 'yandex.ru', 'ya.ru', 'mail.ru', 'bk.ru', 'inbox.ru', 'list.ru', 'rambler.ru',
  'orange.fr', 'wanadoo.fr', 'free.fr', 'laposte.net', 'sfr.fr', 'libero.it', 'virgilio.it', 'tiscali.it',
  'seznam.cz', 'wp.pl', 'o2.pl', 'interia.pl', 'onet.pl',
  'qq.com', '163.com', '126.com', 'sina.com', 'naver.com', 'daum.net', 'hanmail.net', 'rediffmail.com',
  'uol.com.br', 'bol.com.br', 'terra.com.br',
  'btinternet.com', 'sky.com', 'comcast.net', 'verizon.net', 'att.net', 'sbcglobal.net', 'cox.net', 'shaw.ca', 'bigpond.com',
]);

// The domain as typed, the way addresses end in it: no surrounding blanks, no leading "@" or
// trailing dot, in lower case.
export function normalizeJoinDomain(typed: string): string {
  return typed.trim().replace(/^@+/, '').replace(/\.+$/, '').toLowerCase();
}

// Why the domain cannot be a join domain, or null when it may be one.
export function joinDomainProblem(domain: string): string | null {
  if (!PUBLIC_MAIL.has(domain)) return null;
  return `${domain} is a public mail service: anyone can get an address there and would join this team. Use your organisation’s own domain, such as company.com.`;
}
