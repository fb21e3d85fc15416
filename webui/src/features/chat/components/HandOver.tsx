// Who took the conversation over, and when.
export function HandOver({ name, own, at }: { name: string | null; own: boolean; at: unknown }) {
  const d = new Date(typeof at === 'number' ? at : String(at ?? ''));
  const time = Number.isNaN(d.getTime()) ? '' : d.toLocaleTimeString(undefined, { hour: '2-digit', minute: '2-digit' });
  return (
    <p className="chat-handover" role="note">
      {own ? 'You took over' : `${name ?? 'Someone'} took over`}
      {time ? ` · ${time}` : ''}
    </p>
  );
}
