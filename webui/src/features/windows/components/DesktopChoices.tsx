// The virtual desktops as a group of the view options: one radio item per desktop, a new one,
// and closing the shown one. The settings' "Virtual Desktops" mode decides whether the group is
// offered; desktops that already exist are always reachable, whatever the mode.
import { DropdownMenuItem, DropdownMenuLabel, DropdownMenuRadioGroup, DropdownMenuRadioItem } from '../../../components/ui/dropdown-menu';
import { usePageSettings, type VirtualDesktopsMode } from '../../settings';
import { useDesktopStore } from '../stores/desktopStore';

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
