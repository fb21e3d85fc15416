import { describe, expect, it } from 'vitest';
import { createRoot } from 'react-dom/client';
import { act } from 'react';
import { App } from '../src/App';

describe('App', () => {
  it('renders the first screen', async () => {
    const el = document.createElement('div');
    await act(async () => createRoot(el).render(<App />));
    expect(el.textContent).toContain('Quellmoth');
  });
});
