// The way to the account pages from the main layout's account controls: one "Account" menu whose
// items are the pages, in the sidebar and in the floating bar alike.
import { Link } from '@tanstack/react-router';
import { DropdownMenu, DropdownMenuContent, DropdownMenuItem, DropdownMenuTrigger } from '../../../components/ui/dropdown-menu';
import { offeredAccountPages } from '../utils/accountPages';

export function AccountLinks({ className = 'nav-row', align = 'start' }: { className?: string; align?: 'start' | 'end' }) {
  return (
    <DropdownMenu>
      <DropdownMenuTrigger asChild>
        <button type="button" className={className}>
          Account
        </button>
      </DropdownMenuTrigger>
      <DropdownMenuContent align={align} aria-label="Account pages">
        {offeredAccountPages().map(([page, label]) => (
          <DropdownMenuItem key={page} asChild>
            <Link to={`/${page}`}>{label}</Link>
          </DropdownMenuItem>
        ))}
      </DropdownMenuContent>
    </DropdownMenu>
  );
}
