"""PyMeasure: the calibrator's outputs as PyMeasure instruments, and PyMeasure's own HP34401A class
reading the simulated meter of tavix-sim over PyVISA's pure-Python backend, without a SCPI
error."""

import os
import subprocess

import pytest

import tavix
from conftest import bin_dir

pytest.importorskip("pymeasure", reason="PyMeasure is not installed (Debian: python3-pymeasure)")
from pymeasure.instruments import Instrument  # noqa: E402
from pymeasure.instruments.hp import HP34401A  # noqa: E402

import tavix.pymeasure as tpm  # noqa: E402


def test_a_dc_voltage_source_picks_its_range_and_the_meter_reads_it(meter):
    source = tpm.DCVoltageSource(simulate=True, virtual_time=True)
    try:
        assert isinstance(source, Instrument)
        meter.set_function(tavix.MeterFunction.DCV)
        for volts, range_code in ((1.5, 3), (0.1, 2), (-12.0, 4)):
            source.voltage = volts
            assert source.voltage == pytest.approx(volts)
            assert source.calibrator.control.TerminalGetRange(source.terminal).RangeCode == \
                range_code
            assert meter.read() == pytest.approx(volts, rel=3e-4, abs=1e-4)
        with pytest.raises(ValueError):
            source.voltage = 100
        with pytest.raises(NotImplementedError):
            source.write("VOLT 1")
    finally:
        source.shutdown()
    assert source.isShutdown and source.calibrator.closed
    assert "terminals=open" in source.calibrator.control.simulated_outputs()


def test_an_instrument_on_a_calibrator_it_was_given_leaves_it_open(calibrator):
    source = tpm.ResistanceSource(calibrator)
    source.resistance = 1000
    assert source.resistance == pytest.approx(1000)
    source.shutdown()
    assert not calibrator.closed
    assert calibrator.function(source.terminal) == tavix.Function.NONE


@pytest.fixture
def simulated_meter():
    """tavix-sim with its multimeter on a pseudo-terminal; yields the meter's device."""
    program = os.path.join(bin_dir(), "tavix-sim")
    sim = subprocess.Popen([program, "--meter"], stdin=subprocess.PIPE, stdout=subprocess.PIPE,
                           text=True)
    try:
        sim.stdout.readline()  # the unit's device
        device = sim.stdout.readline().strip()
        assert device.startswith("/dev/"), device
        yield device
    finally:
        sim.stdin.close()  # tavix-sim ends when its standard input closes
        try:
            sim.wait(10)
        except subprocess.TimeoutExpired:
            sim.kill()
            sim.wait()


MEASUREMENTS = ["voltage_dc", "voltage_ac", "current_dc", "current_ac", "resistance",
                "resistance_4w"]


def test_pymeasures_hp34401a_reads_the_simulated_meter_without_a_scpi_error(simulated_meter):
    from pyvisa.constants import Parity, StopBits

    meter = HP34401A(f"ASRL{simulated_meter}::INSTR", visa_library="@py",
                     write_termination="\n", read_termination="\r\n", timeout=5000)
    try:
        line = meter.adapter.connection
        line.baud_rate, line.data_bits = 9600, 8
        line.parity, line.stop_bits = Parity.none, StopBits.two
        assert "34401A" in meter.id
        for name in MEASUREMENTS:
            value = getattr(meter, name)
            assert isinstance(value, float), (name, value)
            assert meter.ask("SYST:ERR?").strip().startswith("+0"), name
    finally:
        meter.adapter.connection.close()
