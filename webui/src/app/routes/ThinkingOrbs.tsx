// "/thinking-orbs": the loading indicators the screens may show while an agent thinks, side by
// side, so their motion can be judged together.
const ORBS = [
  { name: 'Pulse', hint: 'A beat while a reply is on its way' },
  { name: 'Orbit', hint: 'A planet circling while tools run' },
  { name: 'Ripple', hint: 'Rings spreading while a machine answers' },
  { name: 'Breathe', hint: 'Slow swelling while the agent plans' },
  { name: 'Dots', hint: 'Three steps while text streams' },
] as const;

export function ThinkingOrbs() {
  return (
    <main className="orb-gallery" aria-label="Thinking orbs">
      <h1>Thinking orbs</h1>
      <ul>
        {ORBS.map(({ name, hint }) => (
          <li key={name}>
            <div role="status" aria-label={name} className={`orb orb-${name.toLowerCase()}`}>
              <span />
              <span />
              <span />
            </div>
            <strong>{name}</strong>
            <small>{hint}</small>
          </li>
        ))}
      </ul>
    </main>
  );
}
