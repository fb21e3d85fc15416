// The smaller board cards: a new group, an online device, the machine list's failure, and the
// card that adds a device.
import { memo, useState } from 'react';
import { useWorkspaceStore } from '../../../entities/workspace';
import { useIsUnreachable } from '../../../entities/devices';

export const NewGroupCard = memo(function NewGroupCard({ onCreate }: { onCreate(name: string): void }) {
  const [name, setName] = useState<string | null>(null);
  return (
    <section className="board-card new-group-card" aria-label="New group">
      {name === null ? (
        <button type="button" className="card-add" onClick={() => setName('')}>
          + New group
        </button>
      ) : (
        <form
          className="card-compose"
          onSubmit={(e) => {
            e.preventDefault();
            onCreate(name.trim());
            setName(null);
          }}
        >
          <input autoFocus aria-label="Group name" placeholder="Group name" value={name} onChange={(e) => setName(e.target.value)} onKeyDown={(e) => e.key === 'Escape' && setName(null)} />
          <div className="card-compose-buttons">
            <button type="submit" className="small primary">
              Create group
            </button>
            <button type="button" className="small link-button" onClick={() => setName(null)}>
              Cancel
            </button>
          </div>
        </form>
      )}
    </section>
  );
});

// A device the service just failed to reach reads as offline here too, as its panel says.
export const DeviceCard = memo(function DeviceCard({ id, name }: { id: string; name: string }) {
  const unreachable = useIsUnreachable(id);
  return (
    <section className="board-card device-card" aria-label={`Device ${name}`}>
      <span className="status-dot" data-status={unreachable ? 'OFFLINE' : 'ONLINE'} aria-hidden="true" />
      <span className="device-name">{name}</span>
      <span className="device-state">{unreachable ? 'Offline' : 'Online'}</span>
    </section>
  );
});

// The machine list did not load: its retry asks for it again. It reads nothing itself: a new
// reader of a failed list would ask for it again at once, and again each time it failed.
export const DevicesFailedCard = memo(function DevicesFailedCard({ onRetry }: { onRetry(): void }) {
  return (
    <section className="board-card device-card devices-failed" role="alert" aria-label="Machines could not be loaded">
      <span className="device-name">Your machines could not be loaded.</span>
      <button type="button" className="small" onClick={onRetry}>
        Try again
      </button>
    </section>
  );
});

export const AddDeviceCard = memo(function AddDeviceCard() {
  return (
    <section className="board-card add-device-card" aria-label="Add a device">
      <button type="button" className="card-add" onClick={() => useWorkspaceStore.getState().openPage('downloads')}>
        + Add a device
      </button>
    </section>
  );
});
