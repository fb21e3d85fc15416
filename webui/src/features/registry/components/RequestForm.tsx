// "Share TODO for Your Business": a request for a template the registry lacks. This version has
// no address to send it to, so it says so instead of confirming a request that went nowhere.
export function RequestForm() {
  return (
    <section className="request-form" aria-labelledby="request-heading">
      <h2 id="request-heading">Share TODO for Your Business</h2>
      <p className="field-note">Describe a task you want an agent to take on, and we build the automation.</p>
      <form className="request-fields" onSubmit={(e) => e.preventDefault()}>
        <label className="field grow">
          <span>What should the TODO do?</span>
          <textarea rows={1} disabled />
        </label>
        <label className="field">
          <span>Website</span>
          <input type="url" disabled placeholder="https://" />
        </label>
        <button type="submit" className="primary" disabled aria-describedby="request-note">
          Submit TODO
        </button>
      </form>
      <p id="request-note" className="field-note" role="note">
        Requests cannot be sent from this version of the app.
      </p>
    </section>
  );
}
