import { screen } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { describe, expect, it, vi } from 'vitest';
import { renderWithProviders } from '../../../testing/render';
import { CredentialsForm, DeviceCodeForm } from './SignInForms';

describe('the credentials form', () => {
  it('masks the key but not the user name, keeps both from form filling, and connects once every field has text', async () => {
    const onSubmit = vi.fn();
    renderWithProviders(<CredentialsForm fields={['username', 'api_key', 'url']} busy={false} error={null} onSubmit={onSubmit} onCancel={() => {}} />);
    const user = userEvent.setup();
    const key = screen.getByLabelText('api_key');
    const name = screen.getByRole('textbox', { name: 'username' });
    expect([key.getAttribute('type'), key.getAttribute('name'), key.getAttribute('autocomplete')]).toEqual(['password', 'qlm-api_key', 'new-password']);
    expect([name.getAttribute('type'), name.getAttribute('name')]).toEqual([null, 'qlm-username']);
    expect(screen.getByRole('textbox', { name: 'url' }).getAttribute('placeholder')).toBe('https://example.com');

    const connect = screen.getByRole('button', { name: 'Connect' });
    await user.type(name, 'ann');
    await user.type(key, 'sk-123');
    expect(connect).toHaveProperty('disabled', true);
    await user.type(screen.getByRole('textbox', { name: 'url' }), 'https://jira.example.com');
    await user.click(screen.getByRole('button', { name: 'Show api_key' }));
    expect(key.getAttribute('type')).toBe('text');
    await user.click(connect);
    expect(onSubmit).toHaveBeenCalledWith({ username: 'ann', api_key: 'sk-123', url: 'https://jira.example.com' });
  });
});

describe('the device-code form', () => {
  it('waits for the code, then shows it with its link', () => {
    const base = { phase: 'browser' as const, link: null, code: null, sessionId: null, paste: null, error: null };
    const { rerender } = renderWithProviders(<DeviceCodeForm label="GitHub CLI" state={base} onCancel={() => {}} />);
    expect(screen.getByText('Getting a code from GitHub CLI…')).toBeTruthy();
    rerender(<DeviceCodeForm label="GitHub CLI" state={{ ...base, code: 'AB12-CD34', link: 'https://github.com/login/device' }} onCancel={() => {}} />);
    expect(screen.getByLabelText('Device code').textContent).toBe('AB12-CD34');
    expect(screen.getByRole('link', { name: 'Open GitHub CLI ↗' }).getAttribute('href')).toBe('https://github.com/login/device');
    expect(screen.getByText('Waiting for authorization…')).toBeTruthy();
  });
});
