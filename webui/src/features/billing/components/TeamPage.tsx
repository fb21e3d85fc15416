// The team page: each team's members and invites, joining by e-mail domain, the projects shared
// with the team, the members' usage, and for the owner the seat editor.
import { useMemo, useState, type FormEvent } from 'react';
import { useMutation, useQueryClient } from '@tanstack/react-query';
import { Link } from '@tanstack/react-router';
import { InlineError } from '../../../components/InlineError';
import { showError, showSuccess } from '../../../components/ui/toast';
import { trpc } from '../../../lib/api/trpc';
import { errorText } from '../../../lib/errors';
import type { Team } from '../../../lib/api/router';
import { useAppUser } from '../../../entities/auth';
import { useProjectList } from '../../../entities/projects';
import { useTeams } from '../api/teams';
import { usageRange, useTeamUsage } from '../api/usage';
import { joinDomainProblem, normalizeJoinDomain } from '../utils/joinDomain';
import { formatDollars, teamPool } from '../utils/money';
import { planByTier, type SeatKind } from '../utils/plans';
import { QueryView, Section, formatDate } from './parts';
import { SeatEditor } from './SeatEditor';

// Every team change refreshes the team list; a failure says why.
function useTeamChange() {
  const qc = useQueryClient();
  const done = () => qc.invalidateQueries({ queryKey: trpc.billing.getTeams.pathKey() });
  const fail = (e: unknown) => showError('Error', errorText(e));
  const opts = { onSettled: done, onError: fail };
  return {
    invite: useMutation({ ...trpc.billing.addTeamMember.mutationOptions(), ...opts }),
    revoke: useMutation({ ...trpc.billing.revokeTeamInvite.mutationOptions(), ...opts }),
    remove: useMutation({ ...trpc.billing.removeTeamMember.mutationOptions(), ...opts }),
    role: useMutation({ ...trpc.billing.setTeamMemberRole.mutationOptions(), ...opts }),
    seat: useMutation({ ...trpc.billing.setTeamMemberSeat.mutationOptions(), ...opts }),
    domain: useMutation({ ...trpc.billing.setTeamJoinDomain.mutationOptions(), ...opts }),
    project: useMutation({ ...trpc.billing.setTeamProject.mutationOptions(), ...opts }),
    landing: useMutation({ ...trpc.billing.setTeamLandingProject.mutationOptions(), ...opts }),
  };
}

type Changes = ReturnType<typeof useTeamChange>;

function Members({ team, manage, change }: { team: Team; manage: boolean; change: Changes }) {
  const [email, setEmail] = useState('');
  const invite = (e: FormEvent) => {
    e.preventDefault();
    const to = email.trim();
    if (!to) return;
    change.invite.mutate(
      { teamId: team.id, email: to },
      {
        onSuccess: () => {
          showSuccess('Invite sent', `We emailed a join link to ${to}. They join once they accept it.`);
          setEmail('');
        },
      },
    );
  };
  return (
    <>
      <ul className="account-list" aria-label={`Members of ${team.name}`}>
        {team.members.map((m) => {
          const who = m.name || m.email;
          const editable = manage && m.role !== 'owner';
          return (
            <li key={m.userId} className="account-row">
              <span className="account-row-main">
                <strong>{who}</strong>
                {m.name ? <span className="muted">{m.email}</span> : null}
                {m.role === 'owner' ? <span className="badge">Owner</span> : null}
              </span>
              <span className="row-actions">
                {editable ? (
                  <select aria-label={`Role of ${who}`} value={m.role} onChange={(e) => change.role.mutate({ teamId: team.id, userId: m.userId, role: e.target.value as 'admin' | 'member' })}>
                    <option value="member">Member</option>
                    <option value="admin">Admin</option>
                  </select>
                ) : null}
                {manage ? (
                  <select aria-label={`Seat of ${who}`} value={m.seat} onChange={(e) => change.seat.mutate({ teamId: team.id, userId: m.userId, seat: e.target.value as SeatKind })}>
                    <option value="standard">Standard seat</option>
                    <option value="premium">Premium seat</option>
                  </select>
                ) : (
                  <span className="muted">{m.seat === 'premium' ? 'Premium seat' : 'Standard seat'}</span>
                )}
                {editable ? (
                  <button type="button" aria-label={`Remove ${who}`} onClick={() => change.remove.mutate({ teamId: team.id, userId: m.userId })}>
                    Remove
                  </button>
                ) : null}
              </span>
            </li>
          );
        })}
        {team.invites.map((i) => (
          <li key={i.id} className="account-row">
            <span className="account-row-main">
              <strong>{i.email}</strong>
              <span className="badge">Invited {formatDate(i.createdAt)}</span>
            </span>
            {manage ? (
              <span className="row-actions">
                <button type="button" aria-label={`Revoke the invite of ${i.email}`} onClick={() => change.revoke.mutate({ teamId: team.id, inviteId: i.id })}>
                  Revoke
                </button>
              </span>
            ) : null}
          </li>
        ))}
      </ul>
      {manage ? (
        <form className="inline-form" onSubmit={invite}>
          <label className="field grow">
            <span>Invite by e-mail</span>
            <input type="email" value={email} onChange={(e) => setEmail(e.target.value)} placeholder="name@company.com" />
          </label>
          <button type="submit" className="primary" disabled={change.invite.isPending || !email.trim()}>
            Invite
          </button>
        </form>
      ) : null}
    </>
  );
}

function DomainJoin({ team, change }: { team: Team; change: Changes }) {
  const [domain, setDomain] = useState(team.joinDomain ?? '');
  const [problem, setProblem] = useState<string | null>(null);
  const turn = (on: boolean) => {
    const d = normalizeJoinDomain(domain);
    const refused = on ? joinDomainProblem(d) : null;
    setProblem(refused);
    if (refused) return;
    change.domain.mutate(
      { teamId: team.id, domain: on ? d : null },
      {
        onSuccess: () =>
          on ? showSuccess('Domain joining on', `Anyone signing up with an @${d} address joins this team.`) : showSuccess('Domain joining off', 'New teammates now need an explicit invite.'),
      },
    );
  };
  return (
    <>
      <div className="inline-form">
        <label className="field grow narrow-field">
          <span>Join by e-mail domain</span>
          <input
            value={domain}
            onChange={(e) => {
              setDomain(e.target.value);
              setProblem(null);
            }}
            placeholder="company.com"
            disabled={team.domainJoinEnabled}
            aria-invalid={problem ? true : undefined}
          />
        </label>
        {team.domainJoinEnabled ? (
          <button type="button" onClick={() => turn(false)}>
            Turn off
          </button>
        ) : (
          <button type="button" className="primary" disabled={!domain.trim()} onClick={() => turn(true)}>
            Turn on
          </button>
        )}
      </div>
      <InlineError message={problem} />
    </>
  );
}

function SharedProjects({ team, change }: { team: Team; change: Changes }) {
  const me = useAppUser((u) => u?.id);
  const projects = useProjectList();
  const own = (projects.data ?? []).filter((p) => p.ownerId === me);
  const shared = new Set(team.sharedProjectIds);
  if (projects.isPending) return null;
  return (
    <>
      <h3 className="subhead">Shared projects</h3>
      <ul className="account-list" aria-label="Projects shared with the team">
        {own.map((p) => {
          const on = shared.has(p.id);
          return (
            <li key={p.id} className="account-row">
              <span className="account-row-main">
                <strong>{p.name}</strong>
                {on ? <span className="badge">Shared</span> : null}
              </span>
              <button
                type="button"
                aria-label={on ? `Make ${p.name} personal again` : `Share ${p.name} with the team`}
                onClick={() =>
                  change.project.mutate(
                    { teamId: team.id, projectId: p.id, shared: !on },
                    {
                      onSuccess: () =>
                        on ? showSuccess('Back to a personal project') : showSuccess('Shared with the team', 'Every team member now has write access, and their AI usage in it draws the team plan.'),
                    },
                  )
                }
              >
                {on ? 'Make personal' : 'Share with team'}
              </button>
            </li>
          );
        })}
      </ul>
      <label className="field narrow-field">
        <span>Landing project for new members</span>
        <select
          value={team.landingProjectId ?? ''}
          onChange={(e) =>
            change.landing.mutate(
              { teamId: team.id, projectId: e.target.value || null },
              { onSuccess: () => showSuccess('Landing project set', 'New members will open this project first.') },
            )
          }
        >
          <option value="">None</option>
          {own.filter((p) => shared.has(p.id)).map((p) => (
            <option key={p.id} value={p.id}>
              {p.name}
            </option>
          ))}
        </select>
      </label>
    </>
  );
}

function TeamUsage({ team }: { team: Team }) {
  const range = useMemo(() => usageRange('30d', Date.now()), []);
  const usage = useTeamUsage(range, team.ownerId);
  return (
    <QueryView query={usage} what="Team usage">
      {(u) => (
        <ul className="account-list" aria-label="Usage by member, last 30 days">
          {u.members.map((m) => (
            <li key={m.userId} className="account-row">
              <span className="account-row-main">
                <strong>{m.name || m.email}</strong>
              </span>
              <span className="amount">{formatDollars(m.total)}</span>
            </li>
          ))}
        </ul>
      )}
    </QueryView>
  );
}

function TeamCard({ team }: { team: Team }) {
  const change = useTeamChange();
  const manage = team.role === 'owner' || team.role === 'admin';
  return (
    <>
      <Section id={`team-${team.id}`} title={team.name} actions={<span className="badge">{planByTier(team.plan)?.name ?? team.plan}</span>}>
        <p className="muted">
          {team.members.length} members · {team.seats.standard} standard and {team.seats.premium} premium seats · ${teamPool(team.seats)}/month shared usage pool
        </p>
        <Members team={team} manage={manage} change={change} />
      </Section>
      {manage ? (
        <Section id={`team-${team.id}-access`} title="Access">
          <DomainJoin team={team} change={change} />
          <SharedProjects team={team} change={change} />
        </Section>
      ) : null}
      <Section id={`team-${team.id}-usage`} title="Team usage, last 30 days">
        <TeamUsage team={team} />
      </Section>
      <SeatEditor owner={team.role === 'owner'} />
    </>
  );
}

export function TeamPage() {
  const teams = useTeams();
  return (
    <QueryView query={teams} what="Teams">
      {(list) =>
        list.length === 0 ? (
          <Section id="no-team" title="Team">
            <p className="muted">You are not on a team yet. A team plan gives your company a shared workspace and usage pool.</p>
            <Link className="button primary" to="/plan">
              See team plans
            </Link>
          </Section>
        ) : (
          <div className="account-grid">
            {list.map((t) => (
              <TeamCard key={t.id} team={t} />
            ))}
          </div>
        )
      }
    </QueryView>
  );
}
