// Layout observers for jsdom, which has none: a resize observer reports once when it starts
// observing (enough for components that measure themselves on mount), an intersection observer
// never reports.
export class FakeResizeObserver {
  constructor(private readonly fn: () => void) {}
  observe() {
    this.fn();
  }
  unobserve() {}
  disconnect() {}
}

export class FakeIntersectionObserver {
  observe() {}
  disconnect() {}
}
