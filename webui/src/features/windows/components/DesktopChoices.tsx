// The virtual desktops as a group of the view options (one radio item per desktop, a new one,
// and closing the shown one) and as rows of the phone's side sheet. The settings' "Virtual Desktops" mode decides whether the group is
// offered; desktops that already exist are always reachable, whatever the mode.
import { DropdownMenuItem, DropdownMenuLabel, DropdownMenuRadioGroup, DropdownMenuRadioItem } from '../../../components/ui/dropdown-menu';
import { usePageSettings, type VirtualDesktopsMode } from '../../../entities/settings';
import { useDesktopStore } from '../../../entities/windows';

export function desktopsOffered(mode: VirtualDesktopsMode, count: number, phone: boolean): boolean {
  if (count > 1) return true;
  if (mode === 'always') return true;
  return mode === 'auto' && !phone;
}

export function useDesktopsOffered(phone: boolean): boolean {
  const mode = usePageSettings((s) => s.virtualDesktops);
  const count = useDesktopStore((s) => s.desktops.length);
  return desktopsOffered(mode, count, phone);
}

export function DesktopChoices() {
  const desktops = useDesktopStore((s) => s.desktops);
  const activeId = useDesktopStore((s) => s.activeId);
  const store = useDesktopStore.getState;
  const active = desktops.find((d) => d.id === activeId);
  return (
    <>
      <DropdownMenuLabel>Desktops</DropdownMenuLabel>
      <DropdownMenuRadioGroup value={activeId} onValueChange={(id) => store().switchTo(id)}>
        {desktops.map((d) => (
          <DropdownMenuRadioItem key={d.id} value={d.id}>
            {d.name}
          </DropdownMenuRadioItem>
        ))}
      </DropdownMenuRadioGroup>
      <DropdownMenuItem onSelect={() => store().addDesktop()}>New desktop</DropdownMenuItem>
      {desktops.length > 1 && active ? <DropdownMenuItem onSelect={() => store().removeDesktop(active.id)}>Close {active.name}</DropdownMenuItem> : null}
    </>
  );
}

// The side sheet's rows: a button per desktop, the shown one marked as current.
export function DesktopRows() {
  const desktops = useDesktopStore((s) => s.desktops);
  const activeId = useDesktopStore((s) => s.activeId);
  return (
    <div className="menu-sheet-desktops" role="group" aria-label="Desktops">
      {desktops.map((d) => (
        <button key={d.id} type="button" className="nav-row" aria-current={d.id === activeId ? 'true' : undefined} onClick={() => useDesktopStore.getState().switchTo(d.id)}>
          {d.name}
        </button>
      ))}
      <button type="button" className="nav-row" onClick={() => useDesktopStore.getState().addDesktop()}>
        New desktop
      </button>
    </div>
  );
}
