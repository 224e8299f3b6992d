"""Calibrator and Multimeter: the everyday calls, result codes as exceptions, and outputs that are
off once a context is left, however it is left."""

import os
import signal
import subprocess
import textwrap

import pytest

import tavix
from conftest import PYTHON, child_environment

# What the simulated unit's report line says when nothing reaches a terminal.
NOTHING_ON = ("terminals=open", "source=0 ", "high-voltage=off", "current=off",
              "high-current=off")


def assert_nothing_on(report):
    for part in NOTHING_ON:
        assert part in report, report


def test_an_output_set_is_read_back_by_the_meter(calibrator, meter):
    terminal = calibrator.select(tavix.Function.DC_VOLTS, range=4)
    assert terminal == tavix.Terminal.MAIN
    assert calibrator.function(terminal) == tavix.Function.DC_VOLTS
    assert calibrator.set_output(-7.5) == pytest.approx(-7.5)
    meter.set_function(tavix.MeterFunction.DCV)
    # Within the errors of the uncalibrated source and of the meter.
    assert meter.read() == pytest.approx(-7.5, rel=3e-4)
    calibrator.off(terminal)
    assert meter.read() == pytest.approx(0, abs=1e-4)


def test_a_non_zero_result_raises_with_the_drivers_text(calibrator):
    calibrator.select(tavix.Function.DC_VOLTS)
    with pytest.raises(tavix.ResultError) as raised:
        calibrator.set_output(5)  # no range yet
    assert raised.value.code == 22
    assert raised.value.member == "TerminalSetOutput"
    assert raised.value.text == calibrator.error_text(22) != ""


def test_a_ramp_stopped_by_its_callback_ends_at_zero_with_61(calibrator):
    calibrator.select(tavix.Function.DC_HIGH_VOLTS, range=2)
    asked = []
    with pytest.raises(tavix.ResultError) as raised:
        calibrator.ramp(1000, stop=lambda: asked.append(1) or len(asked) >= 3)
    assert raised.value.code == tavix.USER_ABORTED_OUTPUT
    assert calibrator.function(tavix.Terminal.MAIN) == tavix.Function.NONE
    assert_nothing_on(calibrator.control.simulated_outputs())
    assert calibrator.control.stop_request is None


def test_ctrl_c_during_a_ramp_sends_the_output_to_zero(calibrator):
    calibrator.select(tavix.Function.DC_HIGH_VOLTS, range=2)
    errors_raised = []
    calibrator.control.on("Error", errors_raised.append)
    asked = []

    # A real SIGINT, delivered to the interpreter between two steps of the ramp.
    def interrupt_at_the_third_step():
        asked.append(1)
        if len(asked) == 3:
            os.kill(os.getpid(), signal.SIGINT)
        return False

    with pytest.raises(KeyboardInterrupt):
        calibrator.ramp(1000, stop=interrupt_at_the_third_step)
    assert len(asked) == 3
    assert errors_raised == [tavix.USER_ABORTED_OUTPUT]
    assert_nothing_on(calibrator.control.simulated_outputs())


def test_leaving_the_context_on_an_exception_switches_every_output_off():
    with pytest.raises(ZeroDivisionError):
        with tavix.Calibrator(simulate=True, virtual_time=True) as cal:
            cal.select(tavix.Function.DC_VOLTS, range=4)
            cal.set_output(10)
            cal.select(tavix.Function.FREQUENCY, range=1)
            cal.set_output(1000, tavix.Terminal.FREQUENCY_BNC)
            assert "terminals=connected" in cal.control.simulated_outputs()
            1 / 0
    assert cal.closed
    assert_nothing_on(cal.control.simulated_outputs())
    assert "time-marker=off" in cal.control.simulated_outputs()
    with pytest.raises(tavix.ControlEndedError):
        cal.output()


def test_the_meter_closes_its_port_when_its_context_is_left():
    with tavix.Multimeter(simulate=True, virtual_time=True) as dmm:
        assert dmm.measure(tavix.MeterFunction.DCV) == pytest.approx(0, abs=1e-3)
    assert dmm.closed
    with pytest.raises(tavix.ControlEndedError):
        dmm.read()


# A program interrupted by Ctrl+C in the middle of a high-voltage ramp up, on real time.
RAMP_PROGRAM = textwrap.dedent("""
    import tavix
    cal = tavix.Calibrator(simulate=True)
    try:
        with cal:
            cal.select(tavix.Function.DC_HIGH_VOLTS, range=2)
            print("ramping", flush=True)
            cal.ramp(1000)
            print("ramp finished", flush=True)
    except KeyboardInterrupt:
        print("interrupted", flush=True)
    print(cal.control.simulated_outputs(), flush=True)
""")


def test_ctrl_c_from_outside_leaves_nothing_on():
    child = subprocess.Popen([PYTHON, "-c", RAMP_PROGRAM], env=child_environment(),
                             stdout=subprocess.PIPE, stderr=subprocess.PIPE, text=True)
    try:
        assert child.stdout.readline().strip() == "ramping"
        # Well inside the ramp: ten steps of at least 150 ms each.
        try:
            child.wait(0.6)
        except subprocess.TimeoutExpired:
            pass
        child.send_signal(signal.SIGINT)
        out, err = child.communicate(timeout=60)
    finally:
        if child.poll() is None:
            child.kill()
            child.wait()
    lines = out.splitlines()
    assert lines[0] == "interrupted", out + err
    assert_nothing_on(lines[1])
    assert child.returncode == 0, err


@pytest.mark.parametrize("make", [tavix.Calibrator, tavix.Multimeter], ids=["calibrator", "meter"])
def test_a_device_that_is_not_there_raises_a_result_error(make):
    with pytest.raises(tavix.ResultError) as raised:
        make(device="/nonexistent/tty")
    assert raised.value.code != 0 and raised.value.text


# A program that leaves its calibrator on and ends; its own exit handler, registered before
# tavix was imported, runs after the package's.
LEFT_ON_PROGRAM = textwrap.dedent("""
    import atexit
    held = {}
    atexit.register(lambda: print(held["cal"].closed, held["cal"].control.simulated_outputs()))
    import tavix
    held["cal"] = cal = tavix.Calibrator(simulate=True, virtual_time=True)
    cal.select(tavix.Function.DC_VOLTS, range=4)
    cal.set_output(5)
    print(cal.control.simulated_outputs(), flush=True)
""")


def test_a_calibrator_left_on_is_switched_off_when_the_interpreter_exits():
    done = subprocess.run([PYTHON, "-c", LEFT_ON_PROGRAM], env=child_environment(),
                          capture_output=True, text=True, timeout=60)
    assert done.returncode == 0, done.stderr
    on, at_exit = done.stdout.splitlines()
    assert "terminals=connected" in on
    assert at_exit.startswith("True ")
    assert_nothing_on(at_exit)
